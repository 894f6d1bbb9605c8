// rastovec-cli's interrupts: Ctrl-C (SIGINT), SIGTERM and SIGHUP all press the Cancel button of
// the running operation. The handler only notes the signal; the run then stops at its next
// checkpoint, every temporary file is removed on the ordinary way out, and the tool says what
// it left and exits with 128 + the signal's number.
#pragma once

#include "core/binary_file.h"

#include <string>
#include <string_view>

namespace rastovec::cli {

// Installs the handlers (SIGHUP stays ignored when it was ignored at start, as under nohup).
// Called before a command reads anything; from then on the checkpoints of the tool's progress
// sink (cli/progress.h) answer a noted signal as Cancel, and a signal ends every wait of an
// open for a FIFO's other end (core::SetOpenCancelDescriptor), which then fails as cancelled.
void InstallInterruptHandlers();

bool WasInterrupted();
// 128 + the number of the first signal that came (130 for SIGINT, 143 SIGTERM, 129 SIGHUP).
int InterruptedExitCode();

// Ends the progress line, prints "rastovec-cli: interrupted; LEFT" on stderr and returns
// InterruptedExitCode(). LEFT says what the run left, e.g. "out.bmp was not written".
int ReportInterrupted(std::string_view left);

// What an output that the run did not write is left as: "PATH left as it was" when there is a
// file of that name, else "PATH was not written".
std::string NotWritten(const std::string& path);

// What a save left at PATH, from what the save layer says the target holds: as NotWritten
// for the old content, "PATH was written", or "PATH holds only part of the output" followed,
// when the whole output was kept elsewhere, by "; the whole of it is in KEPT".
std::string WhatIsLeft(const std::string& path, core::TargetContent holds, const std::string& kept = {});

}  // namespace rastovec::cli
