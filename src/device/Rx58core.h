#pragma once

// The record decoders, kept together under their established unit name:
// the archive decoder with the views' kinds and columns, and the journal
// decoder.

#include "device/ArchiveDecodeStruct.h"
#include "device/JournalDecodeStruct.h"
