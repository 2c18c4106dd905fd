// What a screen reader says for each control of the window, and the order Tab walks them in.
#pragma once

#include <QObject>

class ElskoGUI;

class AccessibleNames : public QObject {
    Q_OBJECT

public:
    // Names every control of `window` (which owns this object) and sets the tab order.
    explicit AccessibleNames(ElskoGUI &window);

    // Names the controls again from the window's texts in the current language.
    void retranslate();

private:
    void setTabOrder();

    ElskoGUI &window;
};
