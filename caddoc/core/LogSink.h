#pragma once
// The narrow logging interface of the drawing module's geometry parts (curve
// sampling, entity views): a message of the module's string table by id,
// with at most one text argument (the entity keyword). The drawing document
// hands in an adapter over its message-log client; tests use a recorder.

#include "caddoc/Figura60Ids.h"

class CLogSink {
public:
    virtual ~CLogSink() = default;
    // Logs string `id` at `level`, printf-formatted with `argument` (may be null).
    virtual void LogText(int level, int id, const char* argument) = 0;
};

// String ids of the module's string table used by these parts.
enum : int {
    kMsgCurveNotPlanar = IDS_CURVE_NOT_PLANAR, // "[%s] Kurve liegt nicht komplett in der XY-Ebene"
    kMsgCurveNoDomain = IDS_CURVE_NO_DOMAIN, // "[%s] Kurve ist nicht initialisiert"
    kMsgInterpolationError = IDS_VTX_INTERPOLATION, // "Interner Interpolationsfehler bei Vertexkonturerstellung"
    kMsgNoMemory = IDS_VTX_NOMEM, // "Nicht genug Speicher für Vertexkonturgenerierung"
    // "[%s] Abtastgenauigkeit zu klein, 0.0001 wird verwendet": a sampling
    // asked for a tolerance that would never let it end.
    kMsgPrecisionTooSmall = IDS_VTX_PRECISION,
};
