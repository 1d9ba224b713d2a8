#pragma once
#include <QDir>
#include <QString>
#include <vector>

// A comN entry of the working folder: what COM n stands for instead of its own port. On
// Linux a link comN; on Windows, which keeps the names COM1 to COM9 (with any extension) for
// its ports, a text file comN-port.txt whose one line names the port (COM23): COM numbers
// run from 1 to 16, and USB converters often get a higher one.
struct Com_link {
    int n = 0;
    QString path;           // the folder's comN
    QString target;         // where the link points as written in it, the port a port file names;
                            // empty for a regular file or a port file that names no port
    QString device;         // the real device behind it; the target when it points at nothing
    bool is_link = true;    // false: a regular file, or a port file that names no port
    bool dangling = false;  // a link to nothing: the converter is not plugged in
};

// The comN entries (N 1 to 16) of folder, by number: links, on Windows port files.
std::vector<Com_link> com_links(const QDir& folder);

// The name of COM n's port file.
QString port_file_name(int n);
// The port the text of a port file names (its first line, "COM" and a number, blanks
// around it allowed), written COMn; empty when it names none.
QString port_named_in(const QByteArray& text);
// The port file of COM n in folder (n is 0 when there is none), and all of them, by number.
Com_link port_file(const QDir& folder, int n);
std::vector<Com_link> port_files(const QDir& folder);
// Makes folder/comN-port.txt name port, replacing only a port file. Empty on success;
// otherwise one line telling why, and nothing has changed.
QString make_port_file(const QDir& folder, int n, const QString& port);

// The COM number a pick uses unless the user chooses another: the number in the box when it
// is 1 to 16, else the first number with no comN in the folder, else 1.
int default_com_number(const QString& box_text, const std::vector<Com_link>& links);

// Makes folder/comN a link to target, replacing only an older link of that name. Empty on
// success; otherwise one line telling why, and nothing has changed.
QString make_com_link(const QDir& folder, int n, const QString& target);

// The number n of a Windows port name COMn, or 0.
int windows_com_number(const QString& port_name);
