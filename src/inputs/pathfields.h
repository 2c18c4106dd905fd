// Rules of the file panel that need no widget: the placeholder text of a path field and the search
// for an Elsko executable beside the PGN.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace pathfields {

// One path row of the file panel: the field's key, the catalogue keys of its label and of its browse
// dialog's filter, and whether that dialog saves.
struct PathRow {
    const char *key;
    const char *label;
    const char *filter;
    bool save;
};
// The three rows, in grid-row order.
inline constexpr PathRow PATH_ROWS[] = {
    {"pgn", "lbl_pgn", "filt_pgn", false},
    {"elsko", "lbl_elsko", "filt_exe", false},
    {"out_txt", "lbl_result", "filt_txt", true},
};
// The rows' field keys, in row order.
QStringList fieldKeys();

// Elsko executables looked for in the PGN's folder, in this order.
const QStringList &elskoCandidates();
// The result file proposed beside the PGN.
QString proposedResultName();

// `word`, one blank, then `label` without the colons at its two ends (blanks stay) in lower case:
// ("Open", "PGN :") -> "Open pgn ".
QString placeholderText(const QString &word, const QString &label);

struct Detected {
    QString path; // the folder joined with the name, or the bare name when the folder is empty
    QString name;
};
// The first candidate in `folder` that is an existing regular file; a folder of that name is passed over.
std::optional<Detected> findElsko(const QString &folder);

// Whether `path` names a PGN file by its extension, ".pgn" in any case: what a file named on the
// command line or dropped on the window must be to become the PGN path.
bool isPgnName(const QString &path);

} // namespace pathfields
