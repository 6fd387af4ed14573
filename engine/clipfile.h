// The sprite-file reader behind OClip::LoadFile, also reachable for a file
// already in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class OClip;

// Reads a sprite file held in memory into `clip` exactly as OClip::LoadFile
// reads one from disk (without a derived class's additions). `why`, when
// given, receives the reason for a refusal. With budgetFile, what it holds
// counts against the folder's budget (FolderBudget) under that file's real
// path (BudgetName), as LoadFile counts every file it reads.
bool LoadClipMemory(OClip& clip, const std::uint8_t* data, std::size_t size,
                    std::string* why = nullptr, const std::string* budgetFile = nullptr);
