// The match tab's small chart of the sequential test's path: the LLR against pairs (or games), the two
// bounds as lines and the point where it first reached one; the path is computed on a worker.
#pragma once

#include "common/job.h"
#include "headtohead/llrpath.h"

#include <QWidget>

#include <memory>
#include <vector>

class LlrPathChart : public QWidget {
    Q_OBJECT

public:
    explicit LlrPathChart(QWidget *parent);

    // Computes the path of `games` (records in file order, `a` against `b` by their ids) on a worker and
    // shows it when whole; the path shown until then stays. The games are shared, never copied.
    void follow(std::shared_ptr<const std::vector<headtohead::OpeningGame>> games, int a, int b,
                headtohead::MatchModel model, double elo0, double elo1, double alpha, double beta);
    // Shows no path, and drops one being computed.
    void clear();
    void retranslate();
    // The path shown.
    const headtohead::LlrPath &path() const { return shown; }
    // A path is being computed.
    bool computing() const { return job.active(); }

    QSize sizeHint() const override { return {480, 150}; }
    QSize minimumSizeHint() const override { return {200, 110}; }

signals:
    // A path has been shown.
    void pathShown();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void take(headtohead::LlrPath path);
    void describe();

    headtohead::LlrPath shown;
    BackgroundJob job{this};
};
