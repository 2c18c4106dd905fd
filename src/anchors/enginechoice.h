// The engine choice of an anchor row: a drop-down list whose popup is built the first time it opens.
#pragma once

#include <QComboBox>

// Qt builds a drop-down list's popup (a window with its own list view and scrollers) as soon as the
// list's font is set, which the application's style sheet does for every one of them at start-up; ten
// popups cost about a quarter of the window's start. This one builds its popup when it is first needed,
// and stays as wide as twelve characters whatever its entries, so thousands of names are never measured.
class EngineChoice : public QComboBox {
    Q_OBJECT

public:
    explicit EngineChoice(QWidget *parent = nullptr);

    // The size Qt gives a drop-down list that adjusts to its minimum contents length, icon included.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void showPopup() override;

    // Whether the popup exists yet.
    bool hasPopup() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void preparePopup();

    // The size hint, until the font or the style changes; the icon size, the placeholder and the
    // minimum contents length are set once.
    mutable QSize hint;
};
