#pragma once
#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>
#include <optional>

#include "app/repaint_pacer.h"

// The window's control kinds: the look the handlers set (caption, back colour) and the
// events they handle (click, double click, key press with its code, mouse-down with its
// button).

// A push button whose face colour can be set. An invalid colour is the normal button face.
class Vb_button : public QPushButton {
    Q_OBJECT
  public:
    explicit Vb_button(QWidget* parent = nullptr);
    void set_back_color(const QColor& color);
    QColor back_color() const { return back_color_; }
    bool has_normal_face() const { return !back_color_.isValid(); }
    // The caption as the handlers set and read it.
    QString caption() const { return pending_caption_ ? *pending_caption_ : text(); }
    void set_caption(const QString& caption);
    // For a caption that may change with every received line: the caption changes at once,
    // the face follows as the pacer allows, so changes that cancel out before the face
    // shows them cost nothing. Such a button's caption is set with set_caption() only.
    void repaint_caption_in_ticks(Event_services& events);

  signals:
    void mouse_down(Qt::MouseButton button);

  protected:
    void mousePressEvent(QMouseEvent* e) override;

  private:
    bool show_caption();
    QColor back_color_;
    std::unique_ptr<Repaint_pacer> pacer_;
    std::optional<QString> pending_caption_;  // set, not yet on the face
};

// A one-line text box.
class Vb_text_box : public QLineEdit {
    Q_OBJECT
  public:
    explicit Vb_text_box(QWidget* parent = nullptr);
    void set_back_color(const QColor& color);
    QColor back_color() const { return palette().color(QPalette::Base); }

  signals:
    void clicked();
    void double_clicked();
    void key_pressed(int key_code);
    void mouse_down(Qt::MouseButton button);

  protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

// A multi-line text box. Its text uses CR LF between lines, as on the wire.
class Vb_memo : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit Vb_memo(QWidget* parent = nullptr);
    QString text() const;
    void set_text(const QString& text);
    void append_text(const QString& text);
    void set_back_color(const QColor& color);
    QColor back_color() const { return palette().color(QPalette::Base); }

  signals:
    void double_clicked();

  protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override;
};

// The files of one folder; its folder and picked name are readable, it can be refreshed.
class File_list : public QListWidget {
    Q_OBJECT
  public:
    explicit File_list(QWidget* parent = nullptr);
    QString path() const;  // the folder shown, without a trailing separator
    void refresh();
    QString picked_name() const;

  signals:
    void double_clicked();
    void mouse_down(Qt::MouseButton button);

  protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
};

// The hint line: a label whose background can show progress from the left. Paints its base
// colour, the fill (in whole pixels) and the text. Once given a clock (repaint_in_ticks),
// changes reach the face as the pacer allows, and only when the text or the filled width
// changed: an upload sends its lines faster than that.
class Hint_line : public QLabel {
    Q_OBJECT
  public:
    explicit Hint_line(QWidget* parent = nullptr);
    void set_back_color(const QColor& color);
    QColor back_color() const { return back_color_; }
    // The base colour darker by a quarter, in 8 bits a channel as it is painted.
    QColor fill_color() const { return QColor(back_color_.darker(125).rgb()); }
    // The text as the handlers set and read it; the face may show it a tick later.
    void set_text(const QString& text);
    QString hint_text() const { return text_; }
    // Fills this share (0..1) of the background from the left; a negative share ends it,
    // at once.
    void set_progress(double share);
    double progress() const { return progress_; }
    void repaint_in_ticks(Event_services& events);

  protected:
    void paintEvent(QPaintEvent* e) override;

  private:
    int filled_width_for(double share) const;
    bool face_is_current() const;
    void changed();
    bool show_now();
    QColor back_color_;
    QString text_;
    double progress_ = -1;
    double shown_progress_ = -1;  // the share the face shows
    std::unique_ptr<Repaint_pacer> pacer_;
};
