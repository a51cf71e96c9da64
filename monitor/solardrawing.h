#pragma once
// The picture of the solar hot-water plant, drawn by our own code: the
// collector at the top left with thermometers on its flow and return pipes,
// the controller below it with sensor lines to the collector and the tank,
// the storage tank on the right with its hot and cold water connections, the
// boiler beside the tank with its pump and the solar pump at the bottom left.
// Places in twips of the 8655 x 5775 picture.

#include <QWidget>

namespace solar_layout {
struct Place {
    int left, top, width, height;
};
constexpr int kWidth = 8655;
constexpr int kHeight = 5775;
constexpr Place kCollector{500, 800, 2600, 1300};
constexpr Place kController{900, 2750, 1900, 1250};
constexpr Place kTank{4600, 800, 1800, 3700};
constexpr Place kBoiler{7000, 1500, 1400, 2300};
constexpr Place kSolarPump{1250, 4250, 500, 500};
constexpr Place kBoilerPump{7450, 4150, 500, 500};
// The boxes and lamps on the picture.
constexpr Place kTSolare{2500, 200, 1200, 330};
constexpr Place kStatus{1000, 3000, 1700, 900};
constexpr Place kTBoiler{3300, 1600, 1200, 330};
constexpr Place kTSet{4750, 1150, 1500, 330};
constexpr Place kPumpText{700, 4850, 1700, 600};
constexpr Place kPumpLamp{1375, 4375, 250, 250};
constexpr Place kBoilerLamp{7575, 4275, 250, 250};
} // namespace solar_layout

class SolarDrawing : public QWidget {
public:
    explicit SolarDrawing(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
