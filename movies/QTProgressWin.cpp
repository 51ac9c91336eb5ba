/*
 * Only supplies the exporter's design: a wider window, shifted controls, and "Calculating Time"
 * first.
 */
#include "movies/QTProgressWin.h"

namespace {

const ProgressWin::Design kExporterDesign{
    383,  {20, 52, 265, 20}, {20, 14, 143, 20}, {161, 14, 202, 20}, {297, 52, 66, 20}, true,
    true, "Calculating Time"};

} // namespace

QTProgressWin::QTProgressWin() : ProgressWin(kExporterDesign) {}
