// The settings store as a file: where it lies, found without reading it; one far beyond any store that
// Kellmark writes set aside unread; and whether the store can be saved at all.
#pragma once

#include <QString>

namespace settingsfile {

// A store of three paths and a geometry block is a few kilobytes; one past this is not Kellmark's
// (or is damaged), and reading it whole would hold up the start and take memory for nothing.
inline constexpr qint64 SIZE_LIMIT = qint64(1) << 20;

// The file that QSettings(org, app) reads and writes in the native format, asked of Qt without opening
// that store; empty where the native store is no plain file (the registry, property lists).
QString storePath(const QString &org, const QString &app);

struct Guard {
    QString path; // the store, as storePath() gave it; empty when there is none to guard
    bool tooLarge = false;
    QString aside; // where a store past the limit went; empty when it could not be moved
    // The file to open the store on: `path`, or empty (a store in memory, saved nowhere) when a store
    // past the limit is still there.
    QString openPath() const { return tooLarge && aside.isEmpty() ? QString() : path; }
};

// Moves a store at `path` larger than `limit` to a free name beside it ("<name>.too-large", then
// "<name>.too-large.1", …), never over another file, so that it is neither read nor overwritten.
Guard setAsideIfTooLarge(const QString &path, qint64 limit = SIZE_LIMIT);

// Whether a store at `path` could be written now: the file, if there, opens for writing, and its folder
// (made if missing) takes a few kilobytes, as the store needs (a read-only folder, a full disk or a
// file-size limit say no). Leaves nothing behind but the folders QSettings would make too.
bool canSave(const QString &path);

} // namespace settingsfile
