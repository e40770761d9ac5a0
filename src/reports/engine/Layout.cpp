/*
 * Looks up a layout's band by kind and gives letter paper in millimetres, landscape being portrait
 * turned.
 */
#include "Layout.h"

namespace report {

const Band* Layout::band(BandKind kind) const
{
    for (const Band& b : bands)
        if (b.kind == kind)
            return &b;
    return nullptr;
}

QSizeF letterPortrait()
{
    return {215.9, 279.4};
}

QSizeF letterLandscape()
{
    return letterPortrait().transposed();
}

} // namespace report
