/*
 * Pairs each enum of clips with a table of names: NameOf casts a member to its number and reads
 * the table at that index. SoundManager appends the result to "Sounds/" to load the clip, and also
 * casts table indices back to members.
 */
#pragma once

#include <array>
#include <string_view>

// Sound effects, music tracks and background loops. Each member's name is its clip's name under
// "Sounds/" in the content folder.
enum class Sound {
    // The value is the table index, not the number in the name: sound_4 is 1 and reads
    // kSoundNames[1].
    sound_1_mixkit_car_engine_start_1566 = 0,
    sound_4_mixkit_explosion_and_glass_debris_1701 = 1,
    sound_5_quillon_1459539763 = 2,
    sound_7_crash_18368_1464638002 = 3,
    sound_8_mixkit_unlock_new_item_game_notification_254 = 4,
    sound_9_rocket_shot = 5,
    sound_10_ui_click = 6,
    sound_11_equipWeapon = 7,
    sound_12_tire_and_sparkles = 8,
    sound_13_timeSlowDown = 9,
};

enum class Music {
    bg_music_1_aggressive_trap_electro_84234 = 0,
    bg_music_2_cool_enough_15151 = 1,
    bg_music_3_cyber_race_112774 = 2,
    bg_music_4_gamemusic_6082 = 3,
    bg_music_5_glory_of_a_sultan_16187 = 4,
    bg_music_6_sunset_rider_112776 = 5,
    bg_music_7_victory = 6,
    bg_music_8_defeat = 7,
};

enum class BGSound {
    bg_sound_8_motor = 0,
};

// Must keep the order of Sound, or NameOf returns another clip's name.
inline constexpr std::array<std::string_view, 10> kSoundNames{
    "sound_1_mixkit_car_engine_start_1566",
    "sound_4_mixkit_explosion_and_glass_debris_1701",
    "sound_5_quillon_1459539763",
    "sound_7_crash_18368_1464638002",
    "sound_8_mixkit_unlock_new_item_game_notification_254",
    "sound_9_rocket_shot",
    "sound_10_ui_click",
    "sound_11_equipWeapon",
    "sound_12_tire_and_sparkles",
    "sound_13_timeSlowDown",
};

// LoadMusicList turns every index here into a playlist entry, then removes victory and defeat.
inline constexpr std::array<std::string_view, 8> kMusicNames{
    "bg_music_1_aggressive_trap_electro_84234",
    "bg_music_2_cool_enough_15151",
    "bg_music_3_cyber_race_112774",
    "bg_music_4_gamemusic_6082",
    "bg_music_5_glory_of_a_sultan_16187",
    "bg_music_6_sunset_rider_112776",
    "bg_music_7_victory",
    "bg_music_8_defeat",
};

inline constexpr std::array<std::string_view, 1> kBGSoundNames{"bg_sound_8_motor"};

// The index is unchecked, so a value outside the enum reads past the table.
inline std::string_view NameOf(Sound s) {
    return kSoundNames[static_cast<size_t>(s)];
}
inline std::string_view NameOf(Music m) {
    return kMusicNames[static_cast<size_t>(m)];
}
inline std::string_view NameOf(BGSound b) {
    return kBGSoundNames[static_cast<size_t>(b)];
}
