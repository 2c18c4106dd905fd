// The anchors file: one CSV line split into fields, the whole file read into anchors, anchors written
// back as bytes. Pure functions that take any input without failing.
#pragma once

#include "anchors/anchor.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace anchorsfile {

// Splits one line into fields: commas separate them and blanks belong to them; a field that starts
// with a double quote runs to the next undoubled double quote ("" stands for one, commas are kept),
// then whatever precedes the next comma is appended verbatim; a quote left open runs to the line's end.
// Any other field runs to the next comma, its double quotes ordinary. The empty line is one empty field.
QStringList splitCsvLine(QStringView line);

struct ReadResult {
    AnchorList anchors; // in file order; empty when the file holds none, or on failure
    int failedLine = 0; // 1-based number of the line that ended the read; 0 when it succeeded
    QString error;      // why that line failed, e.g. line 3: Elo "abc" is not a number; null on success
    bool ok() const { return failedLine == 0; }
};

// Reads decoded text (any line ends). Each line is trimmed; blank lines, lines starting with '#' and
// lines of fewer than two fields are skipped. A first field that is a closed quoted text, with at most
// white space after its closing quote, gives the name exactly as quoted ("" read as one), so that every
// name the writer wrote comes back unchanged. Any other first field is trimmed, then stripped of double
// quotes and then of single quotes at both ends. The Elo is the second field under the Elo text rule,
// and a line whose Elo is not a number fails the whole read. A byte-order mark is an ordinary character
// of the first line.
ReadResult readAnchors(QStringView text);
// The same from the file's bytes: UTF-8 with undecodable bytes replaced.
ReadResult readAnchors(QByteArrayView bytes);

// One line per anchor: "name", elo LF in UTF-8, without BOM; a double quote inside a name is doubled.
// A name holding a line break cannot be kept on one line and does not come back from a read.
QByteArray writeAnchors(const AnchorList &anchors);

} // namespace anchorsfile
