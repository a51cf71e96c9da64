// The boiler window's animations: the flow lines of the Standard picture and
// the frames of the auger and the injector, driven by their timers.

#include "synoptic/animations.h"
#include "synoptic/boilerparts.h"
#include "synoptic/boilerwindow.h"

#include <QPainter>

namespace {

const QColor kFlowColour{0xFF, 0xFF, 0x00};

// One straight segment of a flow line, drawn yellow over the picture.
class FlowSegmentWidget : public QWidget {
public:
    // The ends may come in either order, so the box is normalized, then widened by the pen width
    // to keep the round caps from being clipped. The ends are kept relative to the box, as
    // paintEvent draws in the widget's own coordinates. Mouse events pass through to what lies
    // below.
    FlowSegmentWidget(const FlowSegment& s, QWidget* parent) : QWidget(parent)
    {
        const QPoint a(twips_to_px(s.from.x()), twips_to_px(s.from.y()));
        const QPoint b(twips_to_px(s.to.x()), twips_to_px(s.to.y()));
        const QRect box = QRect(a, b).normalized().adjusted(-kFlowLineWidth, -kFlowLineWidth, kFlowLineWidth,
                                                              kFlowLineWidth);
        setGeometry(box);
        from_ = a - box.topLeft();
        to_ = b - box.topLeft();
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(QPen(kFlowColour, kFlowLineWidth, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(from_, to_);
    }

private:
    QPoint from_;
    QPoint to_;
};

const QString kStandard = QStringLiteral("Schema_Borna_Standard");
const QString kRidazivav = QStringLiteral("Schema_Borna_Ridazivav");
constexpr int kFrameSide = 30;

} // namespace

// The pictures must exist by now, since the Standard picture becomes the parent of the flow
// segments. Segments are added hidden and in path order, the order in which flow_tick takes them
// as 0 to N - 1.
void Boiler::build_animations()
{
    BoilerPicture* standard = picture(kStandard, 0);
    for (const FlowLine& line : flow_lines())
        for (const FlowSegment& s : line.segments)
            add(QLatin1String(line.name), new FlowSegmentWidget(s, standard))->hide();
    for (const char* name : {"pompa1", "pompa2", "pompaSol", "coclea1", "iniettore"}) {
        auto* t = new QTimer(this);
        // The name is the key: animation_timer finds the timer by prefix and part, and
        // animation_tick strips the prefix to learn which part to step.
        t->setObjectName(kAnimationPrefix + QLatin1String(name));
        t->setInterval(kAnimationMs);
        t->setProperty("Tag", QString());
        connect(t, &QTimer::timeout, this, [this, t] { animation_tick(t); });
        animation_timers_.push_back(t);
    }
    // Its first tick takes the stop path: the injector's first frame.
    animation_timer(QStringLiteral("iniettore"))->start();
}

QTimer* Boiler::animation_timer(const QString& part) const
{
    for (QTimer* t : animation_timers_)
        if (t->objectName() == kAnimationPrefix + part)
            return t;
    return nullptr;
}

BoilerPicture* Boiler::picture(const QString& array, int index) const
{
    for (BoilerPicture* pic : pictures_)
        if (pic->drawing().array == array && pic->drawing().index == index)
            return pic;
    return nullptr;
}

bool Boiler::picture_shown(const QString& array, int index) const
{
    const BoilerPicture* pic = picture(array, index);
    // isHidden looks at the picture's own flag, so a picture that is switched on counts as shown
    // even while the window around it is not visible.
    return pic && !pic->isHidden();
}

QLabel* Boiler::part_on(const QString& array, const QWidget* pic) const
{
    for (QWidget* w : controls(array))
        if (w->parentWidget() == pic)
            return qobject_cast<QLabel*>(w);
    return nullptr;
}

void Boiler::set_animation(const QString& part, bool run)
{
    QTimer* t = animation_timer(part);
    if (!t)
        return;
    // A stop is just a mark here. The timer is left running so that its next tick can put the part
    // in its rest state and then switch the timer off.
    t->setProperty("Tag", run ? QStringLiteral("1") : QStringLiteral("0"));
    // Starting a running timer again would shift its rhythm.
    if (run && !t->isActive())
        t->start();
}

// The widgets' hidden flags are the state: they are read into lit, stepped and written back. One
// part can drive several lines, each stepped by its own length: from dark, the third tick of
// pompa1 lights segment 2 of a three-segment line and segment 0 of a two-segment one.
void Boiler::flow_tick(const QString& part, bool run)
{
    for (const FlowLine& line : flow_lines()) {
        if (part != QLatin1String(line.timer))
            continue;
        const std::vector<QWidget*>& segments = controls(QLatin1String(line.name));
        std::vector<bool> lit;
        for (QWidget* s : segments)
            lit.push_back(!s->isHidden());
        animazione_flusso(lit, !run);
        for (size_t i = 0; i < segments.size(); ++i)
            segments[i]->setHidden(!lit[i]);
    }
}

void Boiler::animation_tick(QTimer* timer)
{
    const QString part = timer->objectName().mid(kAnimationPrefix.size());
    const bool run = mark_runs(timer->property("Tag").toString());
    if (part == QLatin1String("coclea1") || part == QLatin1String("iniettore")) {
        const bool auger = part == QLatin1String("coclea1");
        const bool standard = auger && picture_shown(kStandard, 0);
        const bool ridazivav = picture_shown(kRidazivav, 0);
        const int frames = auger ? auger_frames(standard, ridazivav) : kInjectorFrames;
        // The auger and the injector keep separate counters, 0 and 1. For the auger a picture
        // counts as shown when its list has frames; the injector needs the Ridazivav picture.
        const FrameTick tick = frame_tick(frame_counter_[auger ? 0 : 1], frames, auger ? frames > 0 : ridazivav, run);
        if (tick.frame) {
            // For the injector standard is false, so this picks Ridazivav. A frame is set just
            // when the picture chosen here is on show, so the lookup finds it.
            QWidget* on = picture(standard ? kStandard : kRidazivav, 0);
            QLabel* box = part_on(auger ? QStringLiteral("Picture_coclea1") : QStringLiteral("Picture_coclea_iniettore"), on);
            if (box) {
                box->setPixmap(auger ? auger_frame(frames, *tick.frame, kFrameSide) : injector_frame(*tick.frame, kFrameSide));
                box->setProperty("frame", *tick.frame);
            }
        }
        if (tick.stop)
            timer->stop();
        return;
    }
    // The step comes before the stop: with run false it puts out every segment, which would
    // otherwise stay lit once the timer is off.
    flow_tick(part, run);
    if (!run)
        timer->stop();
}
