// Plain path texts, split at the platform's separators without asking the file system: the directory
// part, the file-name part and the join; and the file-system questions the callers ask of a path.
#pragma once

#include <QString>

#include <functional>

namespace paths {

// Path texts split at the platform's separators: '/' everywhere, and '\\' too on Windows.
bool isSeparator(QChar c);
// True when `path` holds a separator, i.e. is more than a bare file name.
bool hasSeparator(const QString &path);
// The text before the last separator, with trailing separators of that part dropped unless it is the
// root; empty when there is no separator. "/a/b" -> "/a", "/b" -> "/", "b" -> "".
QString dirName(const QString &path);
// The text after the last separator.
QString baseName(const QString &path);
// `dir` and `name` joined by one separator; `name` alone when `dir` is empty or `name` is absolute.
QString joinPath(const QString &dir, const QString &name);
// An existing regular file (a directory, or a path that does not exist, is not).
bool isRegularFile(const QString &path);
// The file that `path` names, as far as the file system can tell: for what exists, its canonical path
// (every link resolved); for what does not, the canonical path of its nearest existing folder joined
// with the rest, cleaned; a dangling link stands for its target, which a write would create. A relative
// path is taken from the working folder. Letter case is kept as given. Empty for an empty path.
QString resolvedPath(const QString &path);
// Whether `a` and `b` name one file: the same resolved path, or, both existing, the same device and
// inode (a hard link). False when either is empty.
bool sameFile(const QString &a, const QString &b);

// What stands at `path`, links followed: for a message that says why it cannot be read as a file.
enum class Kind { Missing, File, Folder, Fifo, Other };
Kind kindOf(const QString &path);

// Renames the file at `path` to the first of nameFor(0), nameFor(1), … (up to `tries`) that nothing
// stands at, not even a dangling link, and never over another file; the new name, or a null string when
// no name was free or the rename failed.
QString setAside(const QString &path, const std::function<QString(int)> &nameFor, int tries);

} // namespace paths
