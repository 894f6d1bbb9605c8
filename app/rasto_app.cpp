// CRastoApp: settings and their defaults.
#include "app/rasto_app.h"

namespace rastovec::app {

CRastoApp::CRastoApp()
    : m_fCannySigma(4.0f),
      m_nCannyHigh(5),
      m_nCannyLow(3),
      m_fStraightTolerance(30.0f),
      m_nStraightMode(2),
      m_nOneTouchMethod(1),
      m_bRetainOriginal(1),
      m_bSmoothPolylines(1),
      m_bReducePolylines(1),
      m_dReductionTolerance(1.2),
      HomePageUrl(u"https://www.rastovec.example/"),
      NewsGroupUrl(u"https://lists.rastovec.example/users/"),
      ProEditionUrl(u"https://www.rastovec.example/pro/") {}

CRastoApp* AfxGetApp() {
    static CRastoApp theApp;
    return &theApp;
}

}  // namespace rastovec::app
