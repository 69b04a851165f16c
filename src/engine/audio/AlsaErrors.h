#pragma once
// Linux desktops: ALSA writes each failed probe of a missing sound card straight to stderr (eight
// lines on a machine without one). The audio device reports the outcome in one line of its own,
// so ALSA's lines are silenced before SDL first touches it.
namespace eng {

// Safe to call more than once and where there is no ALSA at all; does nothing off Linux.
void SilenceAlsaErrors();

}  // namespace eng
