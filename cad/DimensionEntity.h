/*
 * Carries the values of one dimension from the reader to the factory that builds the stored
 * entity. They come in through ReadGroup and are read back through the getters. The initial values
 * of the fields are the same as those Reset restores, so a new field needs both.
 */
#pragma once
// Prototype of a DIMENSION: its block (the dimension's graphics), points,
// text, angle, measurement and text attachment.

#include "cad/HeapString.h"
#include "cad/PointEntity.h"

#include <cstdint>

class CBlock;

class CDimensionEntity : public CPointEntity {
public:
    // Attachment flags: vertical 1 top, 2 middle, 4 bottom; horizontal 16
    // left, 32 centre, 64 right.
    enum : std::uint32_t { kTop = 1, kMiddle = 2, kBottom = 4, kLeft = 16, kCentre = 32, kRight = 64 };

    void Reset() override;
    void ReadGroup(IDxfBuilder& builder, CDxfGroupReader& group) override;
    int Kind() const override { return kDimension; }

    // Tells an angle that was read as 0 from one that was not given.
    bool HasDirection() const { return direction_ != 0; }
    bool HasRotation() const { return rotation_ != 0; }
    int DimensionType() const { return type_; }
    // The block is not owned: Reset drops the pointer without deleting anything.
    CBlock* Block() const { return block_; }
    const CPoint3D& DefinitionPoint() const { return definition_; }
    const CPoint3D& TextMiddle() const { return textMiddle_; }
    // Null when no text is set, so callers must check before using it.
    const char* Text() const { return text_.IsSet() ? text_.CStr() : nullptr; }
    double Angle() const { return angle_; }
    double Measurement() const { return measurement_; }
    std::uint32_t Attachment() const { return attachment_; }

private:
    std::uint8_t direction_ = 0;
    std::uint8_t rotation_ = 0;
    int type_ = 0;
    CBlock* block_ = nullptr;
    CPoint3D definition_;
    CPoint3D textMiddle_;
    CHeapString text_;
    double angle_ = 0.0;
    double measurement_ = 0.0;
    // One vertical and one horizontal flag combined; 0 while no code 71 in the range 1 to 9 was
    // read.
    std::uint32_t attachment_ = 0;
};
