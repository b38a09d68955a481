/*
 * Lists the weapon kinds; RocketLauncher, value 0, is the sole entry.
 */
#pragma once

enum class WeaponType { RocketLauncher = 0 };
