// The results group: the ranking table, its count label, showing, clearing and loading a rating text.
#include "app/elskogui.h"
#include "i18n/catalogue.h"

#include <QGroupBox>

QGroupBox *ElskoGUI::_build_results()
{
    return new QGroupBox(i18n::tr("grp_results"));
}

QList<ResultRecord> ElskoGUI::_parse_txt(const QString &text) const
{
    return ratingtext::parse(text);
}

std::optional<double> ElskoGUI::_compute_error(double pts, qint64 played)
{
    return ratingtext::computeError(pts, played);
}

void ElskoGUI::_display(const QString &) {}

void ElskoGUI::_clear_results() {}

void ElskoGUI::_load_result_file() {}
