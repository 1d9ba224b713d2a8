#pragma once
#include <QString>
#include <cstdio>

// Text to stdout and stderr, flushed at once (a script or the first process reads it as it
// comes). print_out and print_err write the program's own text as it is (the help, JSON);
// every line that holds text from the board, the engine, a file or a device goes through
// print_out_line or print_err_line, which write it printable() and end it.
void print_out(const QString& text);
void print_err(const QString& text);
void print_out_line(const QString& line);
void print_err_line(const QString& line);
bool is_terminal(std::FILE* stream);

// One line on a terminal that is redrawn in place: the progress of one or several boards.
// Draws nothing when the stream is null or not a terminal.
class Progress_line {
  public:
    explicit Progress_line(std::FILE* stream);
    // One board's bar; with several, the caller joins their texts.
    void show(const QString& port, double share);
    // Wipes the line, so that the result lines start on a clean one.
    void clear();

  private:
    void show_text(const QString& text);
    std::FILE* stream_;
    int shown_percent_ = -1;
    int width_ = 0;
};
