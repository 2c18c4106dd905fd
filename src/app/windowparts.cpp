// The browse buttons are not fields of the window: each sits in the grid cell after its path field.
#include "app/windowparts.h"

#include "app/elskogui.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace windowparts {

QPushButton *browseButton(const ElskoGUI &window, const QString &key)
{
    QLineEdit *field = window._fle.value(key);
    auto *grid = window._grp_files ? qobject_cast<QGridLayout *>(window._grp_files->layout()) : nullptr;
    if (!field || !grid) return nullptr;
    const int index = grid->indexOf(field);
    if (index < 0) return nullptr;
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    QLayoutItem *next = grid->itemAtPosition(row, column + columnSpan);
    return next ? qobject_cast<QPushButton *>(next->widget()) : nullptr;
}

} // namespace windowparts
