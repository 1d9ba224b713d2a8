#pragma once
#include <QStringList>
#include <cstdio>

// The progress of several boards on a terminal, one line each, redrawn in place (the cursor
// moves back up over the block with the terminal's escape sequences). Draws nothing when the
// stream is null or not a terminal.
class Progress_block {
  public:
    explicit Progress_block(std::FILE* stream);
    void show(const QStringList& lines);
    // Wipes the block, so that a result line can take its place; the next show() draws it
    // again below.
    void clear();

  private:
    std::FILE* stream_;
    QStringList shown_;
};
