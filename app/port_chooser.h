#pragma once
#include <QDialog>
#include <QString>
#include <memory>
#include <vector>

#include "serial/event_services.h"
#include "serial/port_rows.h"

class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

// The small window of a right click on "Com/usb": the serial ports that exist now, one row
// each, and the COM number a pick links to. Picking is a double click on a row or [Use].
class Port_chooser : public QDialog {
    Q_OBJECT
  public:
    explicit Port_chooser(QWidget* parent);

    // Shows these rows; the selected device stays selected. Unchanged rows cost nothing.
    void show_rows(const std::vector<Port_row>& rows);
    const std::vector<Port_row>& rows() const { return rows_; }
    // The row of the selected device, or -1.
    int selected_row() const;
    void select_row(int row);
    int com_number() const;
    void set_com_number(int n);
    void show_message(const QString& text);
    void fit_columns();
    QString message() const;

    QTableWidget* table() const { return table_; }
    QPushButton* use_button() const { return use_; }

    static constexpr int kColumns = 8;
    static constexpr int kStableNameColumn = 6;

  signals:
    void pick_requested();
    void hidden();

  protected:
    void hideEvent(QHideEvent* e) override;

  private:
    QTableWidget* table_ = nullptr;
    QSpinBox* com_ = nullptr;
    QPushButton* use_ = nullptr;
    QLabel* message_ = nullptr;
    std::vector<Port_row> rows_;
};

class Vimbo_form;
class Port_chooser;
struct Port_row;

// A right click on "Com/usb" opens the port chooser; picking a port links it to a COM
// number in the working folder (on Windows: takes its number), puts the number into the
// box and opens it as a click on "Com/usb" does. The list follows plugging and unplugging
// once a second while it is shown.
class Port_choosing {
  public:
    explicit Port_choosing(Vimbo_form& form);
    ~Port_choosing();

    void Cmd_com_usb_MouseDown(Qt::MouseButton button);
    void show_chooser();
    void refresh();
    void pick();
    // Null until the first right click.
    Port_chooser* chooser() const { return chooser_; }

    static constexpr int kRefreshMs = 1000;

  private:
    void pick_row(const Port_row& row);
#ifdef Q_OS_WIN
    int windows_pick_number(const Port_row& row);
#endif
    void tell(const QString& text);
    Vimbo_form& f_;
    Port_chooser* chooser_ = nullptr;  // owned by the window
    std::unique_ptr<Window_timer> refresh_timer_;
};
