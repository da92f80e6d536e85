// The AT-attachment registers, as offsets from a controller's I/O base, the
// bits of its status and error registers, and the commands: the one place
// where they are written down, for the program and the simulated PC alike.
#pragma once

#include <stdint.h>

constexpr uint16_t kPrimaryBase = 0x1F0;
constexpr uint16_t kSecondaryBase = 0x170;

// The register offsets are the low three bits of a port address.
constexpr uint16_t kRegisterMask = 0x0007;
constexpr uint16_t kRegisterData = 0;
constexpr uint16_t kRegisterError = 1;  // read: error; write: features
constexpr uint16_t kRegisterFeatures = 1;
constexpr uint16_t kRegisterSectorCount = 2;
constexpr uint16_t kRegisterSectorNumber = 3;
constexpr uint16_t kRegisterCylinderLow = 4;
constexpr uint16_t kRegisterCylinderHigh = 5;
constexpr uint16_t kRegisterDriveHead = 6;
constexpr uint16_t kRegisterStatus = 7;  // read: status; write: command
constexpr uint16_t kRegisterCommand = 7;

// The device control registers, outside the command block; VELDOR never
// touches them.
constexpr uint16_t kPrimaryDeviceControl = 0x3F6;
constexpr uint16_t kSecondaryDeviceControl = 0x376;

constexpr uint8_t kStatusBusy = 0x80;
constexpr uint8_t kStatusReady = 0x40;
constexpr uint8_t kStatusDriveFault = 0x20;
constexpr uint8_t kStatusSeekComplete = 0x10;
constexpr uint8_t kStatusDataRequest = 0x08;
constexpr uint8_t kStatusError = 0x01;

// Error register bits.
constexpr uint8_t kErrorBitIdNotFound = 0x10;
constexpr uint8_t kErrorBitAborted = 0x04;
constexpr uint8_t kErrorBitTrackZeroNotFound = 0x02;

// SEEK is 0x70; early drives took any of 0x70-0x7F as a SEEK.
constexpr uint8_t kCommandSeek = 0x70;
constexpr uint8_t kCommandSeekMask = 0xF0;

// IDENTIFY DEVICE: the drive offers its description, 256 words, through the
// data register. A packet (ATAPI) device aborts it and leaves its signature
// in the cylinder registers.
constexpr uint8_t kCommandIdentify = 0xEC;
constexpr uint16_t kIdentifyWords = 256;
constexpr uint8_t kAtapiSignatureLow = 0x14;
constexpr uint8_t kAtapiSignatureHigh = 0xEB;

// FLUSH CACHE: the drive writes what its write cache holds to the platters.
// STANDBY IMMEDIATE: the drive writes out its cache, stops its platters and
// rests its heads; the next access spins it up again.
constexpr uint8_t kCommandFlushCache = 0xE7;
constexpr uint8_t kCommandStandbyImmediate = 0xE0;

// Words of the description.
constexpr uint16_t kIdentifyConfiguration = 0;  // bit 15 set: not an ATA device
constexpr uint16_t kIdentifyCylinders = 1;
constexpr uint16_t kIdentifyHeads = 3;
constexpr uint16_t kIdentifySectors = 6;
constexpr uint16_t kIdentifyFirmware = 23;  // 4 words, 8 characters
constexpr uint16_t kIdentifyFirmwareWords = 4;
constexpr uint16_t kIdentifyModel = 27;  // 20 words, 40 characters
constexpr uint16_t kIdentifyModelWords = 20;
constexpr uint16_t kIdentifyValidity = 53;  // bit 0 set: words 54 to 58 hold
constexpr uint16_t kIdentifyCurrentCylinders = 54;  // the current translation
constexpr uint16_t kIdentifyCurrentHeads = 55;
constexpr uint16_t kIdentifyCurrentSectors = 56;
constexpr uint16_t kIdentifySectorTotal = 60;  // 2 words, low word first
constexpr uint16_t kIdentifyMajorVersion = 80;  // a bit for each standard the drive meets
constexpr uint16_t kIdentifyFeatureSets = 82;   // 0000h or FFFFh: not reported
constexpr uint16_t kIdentifyCommandSets = 83;   // valid when bits 15-14 are 01b
constexpr uint16_t kIdentifySectorTotal48 = 100;  // 4 words, low word first
constexpr uint16_t kIdentifyRotationRate = 217;
constexpr uint16_t kConfigurationNotAta = 0x8000;
constexpr uint16_t kConfigurationCompactFlash = 0x848A;  // a CompactFlash card
constexpr uint16_t kWordNotReported = 0xFFFF;
constexpr uint16_t kFeatureSetPowerManagement = 0x0008;  // word 82
constexpr uint16_t kCommandSetFlushCache = 0x1000;       // word 83
// Word 80 bits 4 to 14: ATA/ATAPI-4 and later, under which every device
// without the PACKET command feature set has the power management commands.
constexpr uint16_t kMajorVersionsWithPowerManagement = 0x7FF0;
constexpr uint16_t kValidityCurrentGeometry = 0x0001;
constexpr uint16_t kCommandSetsValidMask = 0xC000;
constexpr uint16_t kCommandSetsValid = 0x4000;
constexpr uint16_t kCommandSetCompactFlash = 0x0004;
constexpr uint16_t kCommandSet48BitAddress = 0x0400;
constexpr uint16_t kRotationRateNone = 0x0001;  // solid state: nothing rotates

// Bits 7 and 5 of the drive/head byte are always set; bit 4 picks the slave.
constexpr uint8_t kDriveHeadFixedBits = 0xA0;
constexpr uint8_t kDriveHeadSlave = 0x10;
constexpr uint8_t kDriveHeadHeadMask = 0x0F;
