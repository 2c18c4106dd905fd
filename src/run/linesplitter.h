// Turns Elsko's output, arriving in reads of any size, into lines: UTF-8 decoded across read boundaries
// (undecodable bytes become U+FFFD), split at LF, CR LF and lone CR, each line reported as it completes.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class LineSplitter {
public:
    enum class End {
        None, // the stream's last line, which had no line end
        Lf,
        Cr, // a lone CR, or a CR that ended a read (its line is reported without waiting)
        CrLf,
        LfAfterCr, // not a line: the LF that completes the previous line's CR from an earlier read
    };

    struct Line {
        QString raw; // the characters before the line end
        End end = End::None;

        bool isLine() const { return end != End::LfAfterCr; }
        // What the console shows: `raw` without the white space at its end.
        QString text() const { return stripTrailingSpace(raw); }
        // The line end's own characters, so that raw + ending of every entry gives back the decoded input.
        QString ending() const;
    };

    // Feeds the next bytes of the stream; returns the entries that these bytes complete, in order.
    QList<Line> feed(QByteArrayView bytes);
    // Ends the stream: an unfinished UTF-8 sequence becomes U+FFFD and an unterminated last line is returned.
    QList<Line> finish();

    // Removes every Unicode white-space character (QChar::isSpace) from the end of `text`.
    static QString stripTrailingSpace(const QString &text);

private:
    void split(const QString &chars, QList<Line> &out);

    QByteArray held;      // the start of a multi-byte character that the last read cut off
    QString partial;      // the characters of the line that has not ended yet
    bool afterCr = false; // the last character seen was a CR that has been reported as a line end
};
