// The intervals of a large field, computed on a worker of the head-to-head window's own once the table is
// shown without them: started, taken into the shown table, stopped, and let go of while the window is
// hidden.
#include "headtohead/h2hwindow.h"

#include "i18n/catalogue.h"

#include <QLabel>

void HeadToHeadWindow::startCovariance(std::shared_ptr<const headtohead::HeadToHead> table)
{
    // A large field: the table is shown without intervals, and again with them when they are computed; the
    // table is copied with them on the worker, so that the window only swaps it in.
    lbl_status->setText(readNotes.isEmpty() ? i18n::tr("lbl_h2h_computing")
                                            : i18n::tr("lbl_h2h_computing") + u' ' + readNotes);
    covarianceJob.start(
        [table = std::move(table)](const BackgroundJob::Stop &stop) {
            std::shared_ptr<const headtohead::HeadToHead> withCovariance;
            auto covariance =
                std::make_shared<const headtohead::RatingCovariance>(headtohead::RatingCovariance::compute(
                    table->ratingInput(), headtohead::RatingCovariance::Limits(), &stop));
            // What the computation used on its way (hundreds of MB in a large field) goes back.
            returnFreedMemory();
            if (stop) return withCovariance;
            auto copy = std::make_shared<headtohead::HeadToHead>(*table);
            copy->setCovariance(std::move(covariance));
            withCovariance = std::move(copy);
            return withCovariance;
        },
        [this](std::shared_ptr<const headtohead::HeadToHead> withCovariance) {
            takeCovariance(std::move(withCovariance));
        });
}

void HeadToHeadWindow::takeCovariance(std::shared_ptr<const headtohead::HeadToHead> withCovariance)
{
    lbl_status->setText(readNotes);
    // The same rows: the choices take the new table without a reset, and the one before is let go, on a
    // worker.
    std::shared_ptr<const headtohead::HeadToHead> shownBefore = current;
    matchTab->swapTable(withCovariance);
    showTable(std::move(withCovariance));
    releaseOnPool(std::move(shownBefore));
}

void HeadToHeadWindow::dropCovariance()
{
    if (!current->hasCovariance() || current->ratedCount() < ASYNC_FROM) return;
    auto without = std::make_shared<headtohead::HeadToHead>(*current);
    without->setCovariance(nullptr);
    std::shared_ptr<const headtohead::HeadToHead> shownBefore = current;
    matchTab->swapTable(without);
    showTable(std::move(without));
    releaseOnPool(std::move(shownBefore));
}

void HeadToHeadWindow::stopCovariance()
{
    if (!covarianceJob.active()) return;
    covarianceJob.stop();
    // The status said that the intervals were being computed.
    lbl_status->setText(readNotes);
}
