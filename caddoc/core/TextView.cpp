/*
 * Copies the entity's base point into the insertion point at construction.
 */
#include "caddoc/core/TextView.h"

#include "cad/TextEntity.h"

CTextView::CTextView(CTextEntity& p) : CEntityView(p), insertion(p.BasePoint()) {}

bool CTextView::GetValue(Variant*, short, const CCoordSystem*) { return false; }
