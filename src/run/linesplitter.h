// Turns Elsko's output, arriving in reads of any size, into lines: UTF-8 decoded across read boundaries
// (undecodable bytes become U+FFFD), split at LF, CR LF and lone CR, each line reported as it completes.
// A line longer than a given bound keeps only its start, so that output without line ends costs a fixed
// amount of memory however long it goes on.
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
        QString raw; // the characters before the line end (of a cut line, its start only)
        End end = End::None;
        qint64 leftOut = 0;      // a cut line's characters after `raw`, let go of
        qint64 leftOutSpace = 0; // of those, the white space at the line's end

        bool isLine() const { return end != End::LfAfterCr; }
        // What the console shows: the line without the white space at its end; of a cut line, its start.
        QString text() const { return textLeftOut() > 0 ? raw : stripTrailingSpace(raw); }
        // The characters of that line after text(): 0 unless the line was cut.
        qint64 textLeftOut() const { return leftOut - leftOutSpace; }
        // The line end's own characters, so that raw + ending of every entry gives back the decoded input,
        // except where a line was cut.
        QString ending() const;
    };

    // `longest`: a line keeps its first longest + 1 characters (enough to cut it at `longest` without
    // splitting a surrogate pair) and counts the rest; 0 keeps every line whole.
    explicit LineSplitter(qsizetype longest = 0);

    // Feeds the next bytes of the stream; returns the entries that these bytes complete, in order.
    QList<Line> feed(QByteArrayView bytes);
    // Ends the stream: an unfinished UTF-8 sequence becomes U+FFFD and an unterminated last line is returned.
    QList<Line> finish();

    // Removes every Unicode white-space character (QChar::isSpace) from the end of `text`.
    static QString stripTrailingSpace(const QString &text);

private:
    void split(const QString &chars, QList<Line> &out);
    // Adds `more` to the unfinished line, within the bound.
    void extend(QStringView more);
    Line take(End end);

    const qsizetype kept; // how many characters of a line are kept; 0: all

    QByteArray held; // the start of a multi-byte character that the last read cut off
    QString partial; // the characters of the line that has not ended yet
    qint64 partialLeftOut = 0;
    qint64 partialSpace = 0;
    bool afterCr = false; // the last character seen was a CR that has been reported as a line end
};
