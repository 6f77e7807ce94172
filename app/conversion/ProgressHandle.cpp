/*
 * Passes a run's progress on to a view that exists only between Open and Close; without one, the
 * setters and Step return early. SetRange stores the upper end that Step compares with the
 * position, which callers write directly through Position().
 */
#include "app/conversion/ProgressHandle.h"

#include "app/conversion/RunLog.h"
#include "app/res/Mox5Ids.h"
#include "modkit/LogFormat.h"

void CProgressHandle::Open(const ProgressFactory& factory)
{
    Close();
    if (factory)
        view_ = factory();
}

void CProgressHandle::Close()
{
    view_.reset();
    shown_.reset();
    // Forgetting the pair lets a new view get its expert text even when the ids are the same as
    // before.
    expertId_ = detailId_ = 0;
    position_ = -1;
    upper_ = 0;
}

void CProgressHandle::SetRuleText(const std::string& text)
{
    if (view_)
        view_->SetRuleText(text);
}

void CProgressHandle::SetExpertText(std::uint32_t expertId, std::uint32_t detailId, const CRunLog& log)
{
    if (!view_ || (expertId == expertId_ && detailId == detailId_))
        return;
    expertId_ = expertId;
    detailId_ = detailId;
    view_->SetExpertText(log.Text(expertId) + log.Text(detailId));
}

void CProgressHandle::SetRange(std::int32_t count)
{
    if (!view_)
        return;
    upper_ = count;
    view_->SetRange(count);
}

void CProgressHandle::Step(const CRunLog& log)
{
    if (!view_)
        return;
    // Formatting the text and repainting cost far more than the step itself:
    // both wait until a repaint is due.
    const auto now = Now();
    // With a step every millisecond, position 1 is painted, then 41, then 81.
    if (shown_ && position_ != upper_ && now - *shown_ < kRepaintInterval)
        return;
    shown_ = now;
    std::string format;
    if (!log.LoadText(IDS_PROGRESS_COUNT, format))
        format = "%ld / %ld";
    view_->SetPosition(position_, mox::msglog::formatLogText(format, {position_, upper_}));
    view_->Repaint();
}
