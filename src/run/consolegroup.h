// The console group below the ranking: the calculator's output of the current run, read-only.
#pragma once

#include "ui/textpass.h"

#include <QGroupBox>

class ConsolePane;

class ConsoleGroup : public QGroupBox {
    Q_OBJECT

public:
    explicit ConsoleGroup(QWidget *parent);

    void retranslate(int passes = textpass::AllTexts);

    // A QTextEdit: it takes the style sheet's console rule.
    ConsolePane *pane = nullptr;
};
