// The texts of the closing screen. Each line is centred where it stands; the
// picture is built at compile time and the build stops if a line outgrows its
// cells.
#pragma once

#include "screens/program_version.h"

// The wide panel, row 7: at most 47 characters (columns 18-64).
constexpr char kClosingPurposeLine[] = "VELDOR " VELDOR_VERSION " parks the heads of IDE hard disks";
// Row 8, on a white-on-blue band: at most 21 characters (columns 30-52).
constexpr char kClosingCopyingLine[] = "Free to copy";
// Rows 10-12: at most 54, 48 and 48 characters.
constexpr char kClosingAboutLine1[] = "It moves the heads of each drive you name to the";
constexpr char kClosingAboutLine2[] = "cylinder you give, where they rest while the";
constexpr char kClosingAboutLine3[] = "machine is switched off or moved.";
// Row 13: at most 55 characters.
constexpr char kClosingWarrantyLine[] = "It comes without warranty of any kind.";
// Rows 16 and 17, below the box: at most 71 characters.
constexpr char kClosingUsageLine[] = "Usage: veldor [Port][Drive][Cylinder]   (Port p or s, Drive 1 or 2)";
constexpr char kClosingExampleLine[] = "veldor p11024 parks drive 1 of the primary port at cylinder 1024";
// Rows 20 and 21, on the cyan-on-blue bands under the notice line: at most
// 61 characters.
constexpr char kClosingSeveralDrivesLine[] = "Several drives at once: veldor p1615 p21024 s1820 s2969";
constexpr char kClosingHelpLine[] = "Run veldor without arguments to see how to use it.";
