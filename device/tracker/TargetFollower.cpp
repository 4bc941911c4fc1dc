#include "device/tracker/TargetFollower.hpp"

#include "device/tracker/TargetRecogniser.hpp"

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include <algorithm>
#include <cmath>

namespace device {

namespace {

constexpr int MaxPoints = 96;
constexpr int MinPoints = 10;
constexpr float FlowInlier = 3.0f; // pixels from where the page's surface puts a point
constexpr int SurfaceRounds = 3;
constexpr int Surveys = 7; // frames after a find that look for a bend once more
constexpr float MinFlatShare = 0.85f;
constexpr int SurveyEvery = 4;         // alignments
constexpr int SurfaceInterval = 8;     // frames between measurements of a bent page
constexpr float GuessFrom = 0.55f;     // of the width, for a bend tried blind
constexpr float OuterGuessFrom = 0.7f; // the same for the outer third's bend
constexpr float GuessCurvature = 2.5f; // per page width
// A bend judged again agrees with the last one turned down: as curved (per page width) and
// explaining the points this much better than the flat page, starting this close (of the width)
// and with a curvature this close (of its own), over this many points.
constexpr float AgreeCurvature = 1.0f;
constexpr double AgreeShare = 0.9;
constexpr float AgreeFrom = 0.03f;
constexpr float AgreeSpread = 0.15f;
constexpr int AgreeBentPoints = 16; // measured on the bent part
// A bend tried in a frame after a find: its side (0: the flat copy is aligned reaching far and
// the bend searched from its points), start (of the width from the flat edge) and direction
// (+1 away from the camera).
struct SurveyGuess {
    int side;
    float from, away;
};
// NOTE: a bend from the middle away from the camera is tried first, before the flat copy: it is
// the commonest (a page bending into an open book's gutter), and points measured along a guess
// show bends the flat copy misses. A page curls up toward the camera less often.
constexpr SurveyGuess SurveyGuesses[Surveys] = {
    {1, GuessFrom, 1},       {0, 0, 0},          {-1, GuessFrom, 1},  {1, OuterGuessFrom, 1},
    {-1, OuterGuessFrom, 1}, {1, GuessFrom, -1}, {-1, GuessFrom, -1},
};
constexpr int SurfaceReach = 2;
constexpr float Margin = 6.0f;
// A measured pose must look like the page over most of it, or over enough of its parts.
constexpr float MinCorrelation = 0.35f;
constexpr float MinMatchingShare = 0.3f;
constexpr float MinCoverage = 0.15f;
// Below these, the last pose shows something else than the page.
constexpr float AbsentCorrelation = 0.2f;
constexpr float AbsentMatchingShare = 0.15f;
constexpr int AbsentLimit = 2;
// Frame features at a held page's place speak for it when enough of them are the page's own,
// against it when almost none are (PageSupport); with fewer than MinSupportFeatures they say
// nothing.
constexpr int MinSupportFeatures = 12;
constexpr int MinSupportMatches = 6;
constexpr float PresentSupport = 0.12f;
constexpr float AbsentSupport = 0.04f;
// The picture at the last pose looks like the page (it may also be another page of the book).
constexpr float LooksLikeCorrelation = 0.5f;
constexpr float LooksLikeMatchingShare = 0.5f;
// NOTE: about 0.6 s at 60 frames a second, 1.2 s at 30: a hand, a flash or a shake is over
// by then, and a page that is still unclear is better found afresh.
constexpr int HoldLimit = 36;
constexpr int AnchorInterval = 30;
// A page has come to rest when its corners moved less than SettledMotion pixels in a frame
// after moving SettleTravel since the last alignment.
constexpr float SettleTravel = 8.0f;
constexpr float SettledMotion = 1.0f;
// NOTE: flow through a shake with blur can drift some 10 to 20 pixels; the alignment after
// movement reaches that far, and one further than MaxAnchorShift is not trusted.
constexpr int FarReach = 3;
constexpr float MaxAnchorShift = 40.0f;
constexpr float AnchorTolerance = 0.02f;

cv::Point2f Apply(const cv::Matx33d& h, cv::Point2f p) {
    double w = h(2, 0) * p.x + h(2, 1) * p.y + h(2, 2);
    return {static_cast<float>((h(0, 0) * p.x + h(0, 1) * p.y + h(0, 2)) / w),
            static_cast<float>((h(1, 0) * p.x + h(1, 1) * p.y + h(1, 2)) / w)};
}

bool Inside(cv::Point2f p, cv::Size s) {
    return p.x >= Margin && p.y >= Margin && p.x < s.width - Margin && p.y < s.height - Margin;
}

} // namespace

void TargetFollower::Begin(const TargetModel& model, const Detection& found, cv::Size frameSize,
                           const CameraIntrinsics& camera) {
    model_ = &model;
    camera_ = &camera;
    frame_ = frameSize;
    raw_ = found.homography;
    bend_ = {};
    rejected_ = {};
    surveysLeft_ = Surveys;
    UpdateView();
    // NOTE: the finish of a detection measures the flat part; the next frames survey the page
    // against its reference, reaching far, to see whether the rest of it bends away.
    Smooth(raw_, true);
    Seed(found.framePoints, found.referencePoints);
    held_ = 0;
    absent_ = 0;
    sinceAnchor_ = 0;
    travel_ = 0;
}

void TargetFollower::Refresh(const Detection& found) {
    raw_ = found.homography;
    Smooth(raw_, held_ > 0);
    Seed(found.framePoints, found.referencePoints);
    held_ = 0;
    absent_ = 0;
    sinceAnchor_ = 0;
    travel_ = 0;
}

void TargetFollower::UpdateView() {
    viewDirty_ = true;
}

const PageView* TargetFollower::View() const {
    // NOTE: the view (a pose from the homography) is needed only for a bent page and its
    // surveys, so it is worked out when first asked for after the homography changed.
    if (viewDirty_) {
        viewDirty_ = false;
        viewValid_ =
            camera_ != nullptr && view_.FromHomography(raw_, model_->data->size, 1.0f, *camera_);
    }
    return viewValid_ ? &view_ : nullptr;
}

cv::Point2f TargetFollower::Where(cv::Point2f reference) const {
    const PageView* view = bend_.Flat() ? nullptr : View();
    return view == nullptr ? Apply(raw_, reference) : BentPoint(raw_, *view, bend_, reference);
}

void TargetFollower::Survey(const ReferenceAlign& align) {
    if (const PageView* view = View()) {
        bend_ = FitBend(*view, align.MeasuredReference(), align.MeasuredFrame(), bend_, true);
    }
}

bool TargetFollower::MeasureSurface(const cv::Mat& frame, float gain, float offset,
                                    ReferenceAlign& align, bool confirm) {
    if (bend_.Flat()) {
        return false;
    }
    const cv::Matx33d start = raw_;
    const PageBend startBend = bend_;
    const PageView startView = View() != nullptr ? *View() : PageView{};
    const int rounds = confirm ? SurfaceRounds : 1;
    bool any = false;
    for (int round = 0; round < rounds && !bend_.Flat() && View() != nullptr; ++round) {
        if (!align.MeasureSurface(*model_, frame, gain, offset, SurfaceReach, *View(), bend_)) {
            // A guess that cannot be measured is no bend.
            if (confirm) {
                bend_ = {};
                raw_ = start;
                UpdateView();
            }
            return false;
        }
        any = true;
        const std::vector<cv::Point2f>& reference = align.MeasuredReference();
        const std::vector<cv::Point2f>& measured = align.MeasuredFrame();
        // The flat part's pose from the points before the bend, then the bend from them all;
        // a bend only guessed leaves the pose alone (a wrong guess's flat side may be bent).
        seedReference_.clear();
        seedPoints_.clear();
        for (size_t i = 0; i < reference.size() && !confirm; ++i) {
            const float u = reference[i].x;
            if ((bend_.side > 0 ? u - bend_.from : bend_.from - u) <= 0) {
                seedReference_.push_back(reference[i]);
                seedPoints_.push_back(measured[i]);
            }
        }
        if (seedReference_.size() >= static_cast<size_t>(MinPoints)) {
            cv::Mat flat =
                cv::findHomography(seedReference_, seedPoints_, cv::RANSAC, 2.0, mask_, 500, 0.995);
            if (!flat.empty() && cv::countNonZero(mask_) >= MinPoints &&
                PageCheck::Plausible(cv::Matx33d(flat), model_->data->size, frame_)) {
                raw_ = cv::Matx33d(flat);
                UpdateView();
            }
        }
        // NOTE: to confirm a bend just guessed, the last round judges it afresh on points
        // measured along it (searched near it and everywhere else): one guessed from a few
        // points of a flat page does not survive that.
        if (const PageView* view = View()) {
            const bool judge = confirm && round + 1 == SurfaceRounds;
            if (judge) {
                JudgeBend(*view, reference, measured);
            } else {
                // NOTE: points measured along a guess show a bend near it better than the
                // flat copy did; the first round searches everywhere from them.
                bend_ = FitBend(*view, reference, measured, bend_, confirm && round == 0);
                Refine(reference, measured);
            }
            // NOTE: points on a part turned almost edge-on measure poorly and can pull a fit
            // off; a bend followed keeps its surface unless the refit explains its own points
            // better.
            const PageView* refined = View();
            if (!confirm && !startBend.Flat() && refined != nullptr &&
                SurfaceCost(startView, startBend, reference, measured) <
                    SurfaceCost(*refined, bend_, reference, measured)) {
                bend_ = startBend;
                raw_ = start;
                UpdateView();
            }
        }
    }
    // A guess that did not stand leaves the pose as it was.
    if (confirm && bend_.Flat()) {
        raw_ = start;
        UpdateView();
    }
    seedPoints_.clear();
    seedReference_.clear();
    Seed(seedPoints_, seedReference_);
    return any && (!confirm || !bend_.Flat());
}

void TargetFollower::Refine(const std::vector<cv::Point2f>& reference,
                            const std::vector<cv::Point2f>& measured) {
    const PageView* view = View();
    if (bend_.Flat() || view == nullptr) {
        return;
    }
    PageView refined = *view;
    (void)RefineSurface(refined, bend_, reference, measured);
    const cv::Matx33d h = refined.Homography();
    if (PageCheck::Plausible(h, model_->data->size, frame_)) {
        raw_ = h;
        UpdateView();
    }
}

void TargetFollower::JudgeBend(const PageView& view, const std::vector<cv::Point2f>& reference,
                               const std::vector<cv::Point2f>& measured) {
    // NOTE: the flat part's pose came from a fit that may have taken in part of the bend; the
    // bend and the pose are refined together, from the bend just followed and from the best
    // one found anywhere, and judged against the flat page refined alike.
    PageView flatView = view;
    PageBend flat{};
    const double flatCost = RefineSurface(flatView, flat, reference, measured);
    const PageBend candidates[2] = {bend_, FitBend(view, reference, measured, bend_, true)};
    PageBend best{};
    PageView bestView = view;
    double bestCost = flatCost;
    for (const PageBend& c : candidates) {
        if (c.Flat()) {
            continue;
        }
        PageView v = view;
        PageBend b = c;
        const double cost = RefineSurface(v, b, reference, measured);
        if (cost < bestCost && std::fabs(b.curvature) * float(view.reference.width) >= 0.3f) {
            bestCost = cost;
            best = b;
            bestView = v;
        }
    }
    // NOTE: a mild bend leaves the flat page, refitted, close to the points; it still stands
    // when guesses tried from elsewhere came to the same bend over many points. A few points
    // at a flat page's edge can pull every guess alike, so a bend over those alone does not.
    const float width = float(view.reference.width);
    int bentPoints = 0;
    for (const cv::Point2f& r : reference) {
        bentPoints += (best.side > 0 ? r.x - best.from : best.from - r.x) > 0 ? 1 : 0;
    }
    const bool agrees =
        !best.Flat() && !rejected_.Flat() && best.side == rejected_.side &&
        bentPoints >= AgreeBentPoints && std::fabs(best.curvature) * width >= AgreeCurvature &&
        bestCost < AgreeShare * flatCost &&
        std::fabs(best.from - rejected_.from) <= AgreeFrom * width &&
        std::fabs(best.curvature - rejected_.curvature) <= AgreeSpread * std::fabs(best.curvature);
    if (best.Flat() || (!agrees && !BendStands(flatView, bestView, best, reference, measured))) {
        rejected_ = best;
        bend_ = {};
        return;
    }
    rejected_ = {};
    bend_ = best;
    const cv::Matx33d h = bestView.Homography();
    if (PageCheck::Plausible(h, model_->data->size, frame_)) {
        raw_ = h;
        UpdateView();
    }
}

void TargetFollower::Seed(const std::vector<cv::Point2f>& framePoints,
                          const std::vector<cv::Point2f>& referencePoints) {
    reference_.clear();
    points_.clear();
    // Measured points first, then spread corners of the reference projected into the frame.
    const size_t step = std::max<size_t>(1, framePoints.size() / (MaxPoints / 2));
    for (size_t i = 0; i < framePoints.size(); i += step) {
        reference_.push_back(referencePoints[i]);
        points_.push_back(framePoints[i]);
    }
    const std::vector<cv::Point2f>& spread = model_->trackPoints;
    const size_t room = MaxPoints - std::min<size_t>(MaxPoints, points_.size());
    size_t visible = 0;
    for (cv::Point2f r : spread) {
        visible += Inside(Where(r), frame_) ? 1 : 0;
    }
    const size_t every = std::max<size_t>(1, visible / std::max<size_t>(1, room));
    size_t seen = 0;
    for (cv::Point2f r : spread) {
        cv::Point2f p = Where(r);
        if (!Inside(p, frame_)) {
            continue;
        }
        if (seen++ % every == 0 && points_.size() < MaxPoints) {
            reference_.push_back(r);
            points_.push_back(p);
        }
    }
    seeded_ = static_cast<int>(points_.size());
}

bool TargetFollower::Flow(const std::vector<cv::Mat>& previous, const std::vector<cv::Mat>& current,
                          cv::Matx33d& h) {
    if (points_.size() < MinPoints) {
        return false;
    }
    cv::calcOpticalFlowPyrLK(
        previous, current, points_, next_, status_, error_, cv::Size(15, 15), 3,
        cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 10, 0.05));
    keptReference_.clear();
    keptPoints_.clear();
    for (size_t i = 0; i < points_.size(); ++i) {
        if (status_[i] && Inside(next_[i], frame_)) {
            keptReference_.push_back(reference_[i]);
            keptPoints_.push_back(next_[i]);
        }
    }
    if (static_cast<int>(keptPoints_.size()) < MinPoints) {
        return false;
    }
    // NOTE: the bent part's points near the bend's start lie close enough to the flat part's
    // plane to pull its fit; a bent page's flat part is fitted to its own points.
    const std::vector<cv::Point2f>* fitReference = &keptReference_;
    const std::vector<cv::Point2f>* fitPoints = &keptPoints_;
    if (!bend_.Flat()) {
        flatReference_.clear();
        flatPoints_.clear();
        for (size_t i = 0; i < keptPoints_.size(); ++i) {
            const float u = keptReference_[i].x;
            if ((bend_.side > 0 ? u - bend_.from : bend_.from - u) <= 0) {
                flatReference_.push_back(keptReference_[i]);
                flatPoints_.push_back(keptPoints_[i]);
            }
        }
        if (static_cast<int>(flatPoints_.size()) >= MinPoints) {
            fitReference = &flatReference_;
            fitPoints = &flatPoints_;
        }
    }
    cv::Mat fitted =
        cv::findHomography(*fitReference, *fitPoints, cv::RANSAC, 3.0, mask_, 200, 0.99);
    if (fitted.empty()) {
        return false;
    }
    h = cv::Matx33d(fitted);
    if (!PageCheck::Plausible(h, model_->data->size, frame_)) {
        return false;
    }
    // A bent page's far part does not lie on the plane the flat part's points fit; the points
    // are judged against the bent surface, its bend refitted to them.
    const cv::Matx33d before = raw_;
    raw_ = h;
    UpdateView();
    if (const PageView* view = bend_.Flat() ? nullptr : View()) {
        bend_ = FitBend(*view, keptReference_, keptPoints_, bend_, false);
    }
    int inliers = 0;
    mask_.resize(keptPoints_.size());
    for (size_t i = 0; i < keptPoints_.size(); ++i) {
        const cv::Point2f d = Where(keptReference_[i]) - keptPoints_[i];
        mask_[i] = d.x * d.x + d.y * d.y <= FlowInlier * FlowInlier ? 1 : 0;
        inliers += mask_[i];
    }
    raw_ = before;
    UpdateView();
    return inliers >= MinPoints && inliers * 2 >= static_cast<int>(keptPoints_.size());
}

bool TargetFollower::Matches(const cv::Matx33d& h, const std::vector<cv::Mat>& current,
                             PageCheck::Correlation& c) const {
    c = PageCheck::Correlate(*model_, h, current);
    return c.coverage >= MinCoverage &&
           (c.score >= MinCorrelation || c.MatchingShare() >= MinMatchingShare);
}

float TargetFollower::CornerShift(const cv::Matx33d& a, const cv::Matx33d& b) const {
    const cv::Size ref = model_->data->size;
    float shift = 0;
    for (cv::Point2f corner :
         {cv::Point2f(0, 0), cv::Point2f(float(ref.width), 0),
          cv::Point2f(float(ref.width), float(ref.height)), cv::Point2f(0, float(ref.height))}) {
        const cv::Point2f d = Apply(a, corner) - Apply(b, corner);
        shift = std::max(shift, d.x * d.x + d.y * d.y);
    }
    return std::sqrt(shift);
}

bool TargetFollower::Anchor(const std::vector<cv::Mat>& current, const PageCheck::Correlation& c,
                            int reach, ReferenceAlign& align) {
    // NOTE: a copy of a bent page drawn flat lines up with its flat part only, too few points
    // for an alignment; the page is measured along its surface instead.
    if (!bend_.Flat()) {
        if (!MeasureSurface(current[0], c.gain, c.offset, align, false)) {
            return false;
        }
        sinceAnchor_ = 0;
        sinceSurface_ = 0;
        travel_ = 0;
        return true;
    }
    cv::Matx33d h = raw_;
    if (!align.Align(*model_, current[0], c.gain, c.offset, reach, h, seedReference_,
                     seedPoints_) ||
        CornerShift(h, raw_) > MaxAnchorShift) {
        return false;
    }
    // NOTE: a page's repeated patterns (its border) can pull part of the points to a wrong
    // place; an alignment is taken only if the page looks at least as much like itself there.
    PageCheck::Correlation aligned;
    if (!Matches(h, current, aligned) || aligned.score < c.score - AnchorTolerance) {
        return false;
    }
    raw_ = h;
    UpdateView();
    // NOTE: a flat page is surveyed for a bend now and then, when many of the points measured
    // lie off its plane.
    if (++anchors_ % SurveyEvery == 0 &&
        static_cast<float>(seedPoints_.size()) <
            MinFlatShare * static_cast<float>(align.MeasuredFrame().size())) {
        Survey(align);
        (void)MeasureSurface(current[0], c.gain, c.offset, align, true);
    }
    Seed(seedPoints_, seedReference_);
    sinceAnchor_ = 0;
    travel_ = 0;
    return true;
}

TargetFollower::Outcome TargetFollower::Step(const std::vector<cv::Mat>& previous,
                                             const std::vector<cv::Mat>& current,
                                             ReferenceAlign& align) {
    cv::Matx33d hm;
    PageCheck::Correlation c;
    if (!Flow(previous, current, hm) || !Matches(hm, current, c)) {
        return Hold(current);
    }
    const bool recovering = held_ > 0;
    const float motion = CornerShift(hm, raw_);
    held_ = 0;
    absent_ = 0;
    raw_ = hm;
    UpdateView();
    reference_.clear();
    points_.clear();
    for (size_t i = 0; i < keptPoints_.size(); ++i) {
        if (mask_[i]) {
            reference_.push_back(keptReference_[i]);
            points_.push_back(keptPoints_[i]);
        }
    }
    // NOTE: flow errors add up while the page moves (most of all through motion blur); the
    // page is aligned with its reference once it comes to rest, after a hold, and now and then.
    travel_ += motion;
    ++sinceAnchor_;
    if (recovering || (travel_ > SettleTravel && motion < SettledMotion)) {
        Anchor(current, c, FarReach, align);
    } else if (sinceAnchor_ >= AnchorInterval) {
        Anchor(current, c, 1, align);
    } else if (!bend_.Flat() && ++sinceSurface_ >= SurfaceInterval) {
        // A bent page's flow points see only what they were seeded on; the surface is measured
        // against the reference again now and then.
        sinceSurface_ = 0;
        (void)Anchor(current, c, SurfaceReach, align);
    } else if (surveysLeft_ > 0 && bend_.Flat()) {
        // NOTE: a survey can miss a bend (few points on the bent part measure), so the first
        // frames after a find look again, one way each (SurveyGuesses).
        const SurveyGuess& guess = SurveyGuesses[Surveys - surveysLeft_--];
        if (guess.side == 0) {
            cv::Matx33d surveyed = raw_;
            (void)align.Align(*model_, current[0], c.gain, c.offset, FarReach, surveyed,
                              seedReference_, seedPoints_);
            Survey(align);
        } else {
            const float width = float(model_->data->size.width);
            bend_ = {guess.side, guess.side > 0 ? guess.from * width : (1 - guess.from) * width,
                     guess.away * GuessCurvature / width};
        }
        (void)MeasureSurface(current[0], c.gain, c.offset, align, true);
    }
    // NOTE: points fall away as the page turns or is covered; refill from the reference while
    // the homography is still good.
    if (static_cast<int>(points_.size()) * 3 < seeded_ * 2) {
        seedPoints_ = points_;
        seedReference_ = reference_;
        Seed(seedPoints_, seedReference_);
    }
    Smooth(raw_, false);
    return Outcome::Followed;
}

TargetFollower::Outcome TargetFollower::Hold(const std::vector<cv::Mat>& current) {
    ++held_;
    (void)Matches(raw_, current, heldCorrelation_);
    // The points start again from the last pose; the next frame is followed from this one.
    Seed({}, {});
    return Outcome::Held;
}

TargetFollower::Outcome TargetFollower::Judge(const PageSupport& support,
                                              const std::vector<cv::Mat>& current,
                                              ReferenceAlign& align) {
    const PageCheck::Correlation& c = heldCorrelation_;
    // NOTE: the coarse correlation cannot tell pages of one book apart (they share a frame, a
    // caption band and colour schemes), so it only confirms; the page's own features tell,
    // unless the frame's features are noise (a flash, a washed-out frame).
    const bool counted = support.inside >= MinSupportFeatures;
    const bool featuresFor =
        counted &&
        support.matched >= std::max(MinSupportMatches, int(PresentSupport * float(support.inside)));
    const bool featuresAgainst =
        counted && support.matched < int(AbsentSupport * float(support.inside));
    const bool looksLike = c.coverage >= MinCoverage && c.score >= LooksLikeCorrelation &&
                           c.MatchingShare() >= LooksLikeMatchingShare;
    const bool looksOther = c.coverage < MinCoverage || (c.score < AbsentCorrelation &&
                                                         c.MatchingShare() < AbsentMatchingShare);
    if (featuresFor || (looksLike && !featuresAgainst)) {
        absent_ = 0;
        if (Anchor(current, c, FarReach, align)) {
            held_ = 0;
            Smooth(raw_, false);
            return Outcome::Followed;
        }
    } else if (looksOther || (featuresAgainst && !looksLike)) {
        ++absent_;
    }
    if (absent_ >= AbsentLimit || held_ > HoldLimit) {
        return Outcome::Gone;
    }
    return Outcome::Held;
}

void TargetFollower::Smooth(const cv::Matx33d& raw, bool snap) {
    const cv::Size ref = model_->data->size;
    const cv::Point2f refCorners[4] = {{0, 0},
                                       {float(ref.width), 0},
                                       {float(ref.width), float(ref.height)},
                                       {0, float(ref.height)}};
    std::array<cv::Point2f, 4> target;
    float motion = 0;
    for (int i = 0; i < 4; ++i) {
        target[i] = Apply(raw, refCorners[i]);
        cv::Point2f d = target[i] - corners_[i];
        motion = std::max(motion, std::sqrt(d.x * d.x + d.y * d.y));
    }
    // NOTE: still pages get heavy smoothing against sub-pixel jitter; moving pages follow at
    // once so the content never lags behind the paper.
    float alpha = snap ? 1.0f : std::clamp(0.3f + motion / 3.0f, 0.3f, 1.0f);
    for (int i = 0; i < 4; ++i) {
        corners_[i] += (target[i] - corners_[i]) * alpha;
    }
    cv::Mat h = cv::getPerspectiveTransform(refCorners, corners_.data());
    smoothed_ = cv::Matx33d(h);
}

} // namespace device
