#pragma once
#include <QString>

// A system's message as the end of one of our sentences: one full stop after it. Windows'
// own messages end in a full stop already (and may carry a line break after it), others
// end in none.
QString as_sentence(const QString& text);
