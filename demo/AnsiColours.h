#pragma once

// The colour codes the demo world writes; the client's renderer knows ESC[<codes>m. Chosen
// to stay readable on the dark and on the light theme.
namespace AnsiColours {
constexpr char reset[] = "\x1b[0m";
constexpr char title[] = "\x1b[1;31m";
constexpr char exits[] = "\x1b[36m";
constexpr char speech[] = "\x1b[1;35m";
constexpr char item[] = "\x1b[32m";
constexpr char banner[] = "\x1b[1;34m";
constexpr char hint[] = "\x1b[1;34m";
} // namespace AnsiColours
