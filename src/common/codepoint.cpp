// Code-point order over UTF-16 texts, without decoding them.
#include "common/codepoint.h"

#include <QSet>

#include <algorithm>

namespace codepoint {

namespace {
// UTF-16 order differs from code-point order only where a surrogate meets a unit of U+E000..U+FFFF;
// shifting the surrogates above that range makes unit order equal code-point order.
inline char16_t orderKey(char16_t u)
{
    if (u >= 0xD800) return u >= 0xE000 ? char16_t(u - 0x800) : char16_t(u + 0x2000);
    return u;
}
} // namespace

bool less(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t *pa = reinterpret_cast<const char16_t *>(a.constData());
    const char16_t *pb = reinterpret_cast<const char16_t *>(b.constData());
    for (qsizetype i = 0; i < n; ++i) {
        if (pa[i] != pb[i]) return orderKey(pa[i]) < orderKey(pb[i]);
    }
    return a.size() < b.size();
}

void sort(QStringList &list) { std::stable_sort(list.begin(), list.end(), less); }

bool addMissing(QStringList &list, const QStringList &names)
{
    QSet<QString> known(list.cbegin(), list.cend());
    bool added = false;
    for (const QString &name : names) {
        if (known.contains(name)) continue;
        known.insert(name);
        list.append(name);
        added = true;
    }
    if (added) sort(list);
    return added;
}

} // namespace codepoint
