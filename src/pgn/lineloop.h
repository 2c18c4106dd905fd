// The block/line loop of every PGN scan: it splits the blocks of a file (or of one range of it) into
// lines at LF, CR and CR LF, hands each line to a rule, skips the rest of a line once the rule has
// decided it, and carries a line that the block end cuts into the next block while the rule cannot
// decide it yet, up to MAX_LINE bytes: a longer one is given up, so that memory stays bounded
// whatever the file holds.
#pragma once

#include "pgn/pgnbytes.h"

#include <QByteArray>
#include <QtGlobal>

namespace pgn {

// The longest line that a scan holds, its line end not counted. A line that is still undecided past
// it is skipped whole; the bundled calculator skips every line longer than this.
inline constexpr qsizetype MAX_LINE = qsizetype(MAX_LINE_BYTES);

// A line whose first byte is ASCII and neither white space nor '[' opens no tag: move text, for every
// scan, decided without looking further.
inline bool opensNoTag(uchar first) { return first < 0x80 && first != '[' && !isAsciiBlank(first); }

// `Rule` provides:
//   static constexpr bool SKIPS_MOVE_TEXT;
//       true: a line that opensNoTag() goes to moveLine() and its bytes are passed over; false: every
//       line goes to line().
//   void moveLine();
//       a line that opensNoTag(); called once per line, in the block where it starts.
//   void longLine();
//       a line that line() left undecided and that grew past MAX_LINE bytes: it is skipped.
//   bool line(const uchar *b, const uchar *e, bool complete, qsizetype &resume, QByteArray &keep);
//       any other line, or its start [b, e) when `complete` is false. Returns false when the held bytes
//       cannot decide the line yet (only when `complete` is false) after setting `keep` to what has to
//       be held for the next block; `b` may point into `keep`, and leaving `keep` as it is then holds
//       it unchanged. `resume` is the rule's own, carried between calls on a growing line; it is 0 at
//       the start of each line.
// A template rather than a callback through a pointer: the rule's line test is inlined into the loop.
template <typename Rule> class LineLoop {
public:
    explicit LineLoop(Rule &rule)
        : rule(rule)
    {
    }

    void feed(const uchar *data, qsizetype n)
    {
        const uchar *p = data;
        const uchar *const end = data + n;
        if (afterCR) {
            afterCR = false;
            if (p < end && *p == '\n') ++p;
        }

        LineEnds lineEnds(data, end);

        if (skipping && p < end) {
            const uchar *le = lineEnds.from(p);
            if (le == end) return;
            skipping = false;
            afterCR = stepOverLineEnd(p, le, end);
        }
        if (havePending && p < end) {
            const uchar *le = lineEnds.from(p);
            pendingLength += le - p;
            if (pendingLength > MAX_LINE) {
                QByteArray().swap(pending);
                havePending = false;
                rule.longLine();
                if (le == end) {
                    skipping = true;
                    return;
                }
            } else {
                pending.append(reinterpret_cast<const char *>(p), le - p);
                const uchar *b = reinterpret_cast<const uchar *>(pending.constData());
                if (!rule.line(b, b + pending.size(), le != end, resume, pending)) return;
                pending.clear();
                havePending = false;
                if (le == end) {
                    skipping = true;
                    return;
                }
            }
            afterCR = stepOverLineEnd(p, le, end);
        }

        while (p < end) {
            const uchar *le = lineEnds.from(p);
            if (Rule::SKIPS_MOVE_TEXT && opensNoTag(*p)) {
                rule.moveLine();
                if (le == end) {
                    skipping = true;
                    return;
                }
                afterCR = stepOverLineEnd(p, le, end);
                continue;
            }
            if (le == end) {
                resume = 0;
                pendingLength = end - p;
                if (pendingLength > MAX_LINE) {
                    rule.longLine();
                    skipping = true;
                } else if (rule.line(p, end, false, resume, pending)) {
                    skipping = true;
                } else {
                    havePending = true;
                }
                return;
            }
            qsizetype from = 0;
            rule.line(p, le, true, from, pending);
            afterCR = stepOverLineEnd(p, le, end);
        }
    }

    // The end of the input: a line still held is complete now.
    void finish()
    {
        if (!havePending) return;
        const uchar *b = reinterpret_cast<const uchar *>(pending.constData());
        rule.line(b, b + pending.size(), true, resume, pending);
        pending.clear();
        havePending = false;
    }

private:
    Rule &rule;
    QByteArray pending; // a line cut by the block end, until the rule can decide it
    bool havePending = false;
    bool skipping = false; // the rest of a line already decided
    bool afterCR = false;  // the last block ended with CR: an LF opening the next one belongs to it
    qsizetype resume = 0;
    qsizetype pendingLength = 0; // bytes of the held line as the file has them (the rule may shrink `pending`)
};

} // namespace pgn
