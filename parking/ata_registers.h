// The AT-attachment command-block registers that VELDOR uses, as offsets from
// a controller's I/O base, and the bits of the status register it tests.
#pragma once

#include <stdint.h>

constexpr uint16_t kPrimaryBase = 0x1F0;
constexpr uint16_t kSecondaryBase = 0x170;

constexpr uint16_t kRegisterError = 1;  // read: error; write: features
constexpr uint16_t kRegisterFeatures = 1;
constexpr uint16_t kRegisterSectorCount = 2;
constexpr uint16_t kRegisterSectorNumber = 3;
constexpr uint16_t kRegisterCylinderLow = 4;
constexpr uint16_t kRegisterCylinderHigh = 5;
constexpr uint16_t kRegisterDriveHead = 6;
constexpr uint16_t kRegisterStatus = 7;  // read: status; write: command
constexpr uint16_t kRegisterCommand = 7;

constexpr uint8_t kStatusBusy = 0x80;
constexpr uint8_t kStatusDriveFault = 0x20;
constexpr uint8_t kStatusSeekComplete = 0x10;
constexpr uint8_t kStatusError = 0x01;

constexpr uint8_t kCommandSeek = 0x70;

// Bits 7 and 5 of the drive/head byte are always set; bit 4 picks the slave.
constexpr uint8_t kDriveHeadFixedBits = 0xA0;
constexpr uint8_t kDriveHeadSlave = 0x10;
constexpr uint8_t kDriveHeadHeadMask = 0x0F;
