// CRastoApp: the application object's option settings with their defaults, and the three web
// addresses. There is one per run; every layer above the algorithms reaches it through
// AfxGetApp(). Settings live only in memory and start from their defaults at every run.
#pragma once

#include <cstdint>
#include <string>

namespace rastovec::app {

class CRastoApp {
public:
    CRastoApp();

    float m_fCannySigma;            // Gaussian standard deviation of the Canny detector
    int32_t m_nCannyHigh;           // hysteresis high threshold
    int32_t m_nCannyLow;            // hysteresis low threshold
    float m_fStraightTolerance;     // angle tolerance (degrees) for straightening, 0 ... 360
    int16_t m_nStraightMode;        // 1 = forced, 2 = program decides
    int16_t m_nOneTouchMethod;      // 0 = Zhang-Suen, 1 = Stentiford, 2 = Canny
    int32_t m_bRetainOriginal;      // 1 = show the unprocessed picture after one-touch
    int32_t m_bSmoothPolylines;     // smooth polylines while vectorising
    int32_t m_bReducePolylines;     // reduce polylines while vectorising
    double m_dReductionTolerance;   // maximum displacement for reduction, in pixel widths

    // Addresses the web-link commands and the tips window open.
    std::u16string HomePageUrl;
    std::u16string NewsGroupUrl;
    std::u16string ProEditionUrl;
};

// The application object of this run.
CRastoApp* AfxGetApp();

}  // namespace rastovec::app
