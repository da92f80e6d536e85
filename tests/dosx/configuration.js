"use strict";
// The emulated PC of one run: its dosbox.conf and the hard disk images that
// its autoexec attaches.

// DOSBox-X puts a hard disk image on the IDE position that its drive number
// names (its -ide option was ignored).
const IDE_POSITIONS = {
  2: "primary master",
  3: "primary slave",
  4: "secondary master",
  5: "secondary slave",
};

// 100 cylinders, 4 heads, 17 sectors of 512 bytes: 3.4 MB. Much smaller
// images are taken for floppies and refused in a hard disk position.
const DISK_GEOMETRY = { sectorSize: 512, sectors: 17, heads: 4, cylinders: 100 };
const DISK_BYTES = DISK_GEOMETRY.sectorSize * DISK_GEOMETRY.sectors * DISK_GEOMETRY.heads *
                   DISK_GEOMETRY.cylinders;

function diskImageName(driveNumber) {
  return `DISK${driveNumber}.IMG`;
}

function imgmountLine(driveNumber) {
  const { sectorSize, sectors, heads, cylinders } = DISK_GEOMETRY;
  return `imgmount ${driveNumber} ${diskImageName(driveNumber)} -t hdd -fs none ` +
         `-size ${sectorSize},${sectors},${heads},${cylinders}`;
}

// pc: {cpu: "8086" | "286" | "386" | "auto", ide: false to leave out both
// IDE controllers, disks: drive numbers 2-5, memoryManager: true to run DOS
// in virtual-8086 mode under DOSBox-X's own memory manager}; batch: the batch
// file that the autoexec calls once the disks are attached.
function dosboxConf(pc, batch) {
  const ideEnabled = pc.ide === false ? "false" : "true";
  return [
    "[sdl]", "autolock=false",
    "[dosbox]", "machine=svga_s3", "memsize=16",
    // The processor type is honoured by the normal core only. With
    // cycles=max its console device now and then traps ("unreachable")
    // when the host is busy; a fixed speed keeps it up.
    "[cpu]", "core=normal", `cputype=${pc.cpu || "auto"}`, "cycles=fixed 30000",
    "[ide, primary]", `enable=${ideEnabled}`,
    "[ide, secondary]", `enable=${ideEnabled}`,
    ...(pc.memoryManager ? ["[dos]", "xms=true", "ems=emm386", "vcpi=true",
                            "emm386 startup active=true"] : []),
    "[autoexec]", "@echo off", "mount c .", "c:",
    ...(pc.disks || []).map(imgmountLine),
    `call ${batch}`,
    "",
  ].join("\n");
}

function diskImages(pc) {
  const images = {};
  for (const driveNumber of pc.disks || []) {
    if (!(driveNumber in IDE_POSITIONS)) {
      throw new Error(`drive number ${driveNumber} is no IDE position`);
    }
    images[diskImageName(driveNumber)] = new Uint8Array(DISK_BYTES);
  }
  return images;
}

// A DOS batch file: CR LF line ends.
function batchFile(lines) {
  return Buffer.from(lines.map((line) => line + "\r\n").join(""), "latin1");
}

module.exports = { dosboxConf, diskImages, batchFile, IDE_POSITIONS };
