#pragma once
#include <QString>
#include <QStringList>
#include <optional>

// The pieces every answer line of the GSM engine is made of: a prefix such as "+CSQ:", the
// fields between the commas, numbers and quoted texts. Engines differ in the blanks around
// them and in whether a text is quoted; these rules take all of those forms.
namespace gsm::fields {

// The rest of the line after its prefix, blanks around it dropped; nothing when the line is
// some other answer. The prefix is compared exactly (upper case, colon included).
std::optional<QString> after_prefix(const QString& line, QLatin1String prefix);

// A plain decimal number: digits only, no sign. At most nine digits, so that it always fits an
// int: a longer run is a garbled line, not a large value.
std::optional<int> number(const QString& text);

// The fields between the commas, each trimmed. A comma inside double quotes does not split;
// an unclosed quote is a garbled line.
std::optional<QStringList> split(const QString& text);

// The text between the quotes of a field such as "00C3"; nothing for a field not in quotes.
std::optional<QString> unquoted(const QString& field);

// The field's text with its quotes, if it has them, taken off.
QString bare(const QString& field);

}  // namespace gsm::fields
