// The console group: a fixed, short pane, so that the ranking above it gets the window's height.
#include "run/consolegroup.h"

#include "i18n/catalogue.h"
#include "run/consolepane.h"

#include <QVBoxLayout>

ConsoleGroup::ConsoleGroup(QWidget *parent)
    : QGroupBox(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 10, 6, 6);
    pane = new ConsolePane(this);
    pane->setReadOnly(true);
    pane->setUndoRedoEnabled(false);
    pane->setMaximumHeight(120);
    layout->addWidget(pane);
    retranslate();
}

void ConsoleGroup::retranslate(int passes)
{
    if (passes & textpass::GroupTitle) setTitle(i18n::tr("grp_console"));
}
