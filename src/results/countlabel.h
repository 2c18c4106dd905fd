// The ranking's count label: one line where the results row has room for its text, wrapped onto more
// lines where it has not, so that a long count beside the row's buttons never widens the window.
#pragma once

#include <QLabel>

class CountLabel : public QLabel {
    Q_OBJECT

public:
    explicit CountLabel(const QString &text, QWidget *parent = nullptr);

    // The text on one line, as a plain label asks for it.
    QSize sizeHint() const override;
    // As narrow as the longest word, as tall as the text wrapped at the width the label has now.
    QSize minimumSizeHint() const override;
    // The label answers its height through its hints: a row that may wrap must not put the window's
    // whole layout into height-for-width mode, which hands out the groups' heights differently.
    bool hasHeightForWidth() const override { return false; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int linesHeight() const;
};
