/*
 * Declares every IPC command once, in the X-macro VELMARIS_COMMAND_CATALOGUE. The macro takes a
 * ROW macro and calls it with each command's name, its Runs enumerator and zero or more
 * parenthesized (type, key) pairs. The table is expanded twice. The first expansion, with
 * VELMARIS_DEFINE_COMMAND_ROW, builds a struct per command that carries its name, where it runs, a
 * Params tuple of parameter types and a span of keys. The second, with VELMARIS_CATALOGUE_ENTRY,
 * builds the run-time kCatalogue from those structs. Because both come from one list, the
 * compile-time rows and the run-time array share one order and cannot disagree. Adding a command
 * means adding one ROW line, plus a forward declaration below for any new record type.
 */
#pragma once

// The command catalogue: every IPC command of the application, declared once
// in the table below with its name, how it runs, and its parameters (C++ type
// and camelCase key) in decoding order.
//
// From the table this header makes, for each command, a row type
// `ipc::command::<name>` (kName, kRuns, Params, kKeys) that a subsystem binds
// its handler to (see registry.h: a handler whose parameter types differ from
// the row's does not compile), and `ipc::kCatalogue`, the table at run time.
//
// Records named here are declared by the subsystems that own them, in
// namespace velmaris.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "core/json/codec.h"
#include "core/preprocessor.h"

namespace velmaris {
// The table names these records as parameter types. Declaring them here as incomplete types keeps
// this header free of the subsystems that define them. A tuple type can name them without their
// definitions, but code that builds or decodes these parameters has to see the full records.
struct BackupSchedule;
struct ComparisonResult;
struct DriveInput;
struct DriveSchedule;
struct FileMove;
struct GigEntry;
struct InsuranceReport;
struct LooseFile;
struct MoveRequest;
struct OrganizeAnalysis;
struct PathMapping;
struct QuarantineRule;
struct ReorgPlan;
struct ScheduledScan;
}  // namespace velmaris

namespace velmaris::ipc {

// Where a command runs: answered by the dispatcher itself, directly on a
// runtime worker, or on the blocking pool. Every command that may wait for a
// machine-wide lock (machine_lock.h: a drive's undo manifest, the sync
// record) runs on the blocking pool, so that its wait never holds a worker
// that other commands need.
enum class Runs { kMainThread, kTask, kBlocking };

using StringList = std::vector<std::string>;
using StringPairList = std::vector<std::pair<std::string, std::string>>;
// Each parameter type is one macro argument inside its (type, key) pair, so it must contain no
// top-level comma. That is why the list of string pairs is named StringPairList: spelled out, the
// comma inside std::pair would split the pair into three arguments and the row would fail to
// expand.
template <class T>
using ListOf = std::vector<T>;

// clang-format off
#define VELMARIS_COMMAND_CATALOGUE(ROW) \
  ROW(get_app_info, kMainThread) \
  ROW(cancel_scan, kTask) \
  ROW(delete_scan, kBlocking, (std::string, scanId), (std::string, driveName)) \
  ROW(export_drive_profile, kBlocking, (std::string, scanId), (std::string, driveName), (std::string, outputPath)) \
  ROW(export_insurance_html, kBlocking, (InsuranceReport, report)) \
  ROW(generate_insurance_report, kBlocking, (std::string, scanId), (std::string, driveName)) \
  ROW(get_achievements, kTask) \
  ROW(get_activity_log, kTask, (std::optional<json::Usize>, limit)) \
  ROW(get_all_tags, kTask) \
  ROW(get_audit_trail, kTask, (std::optional<std::string>, driveFilter), (std::optional<json::Usize>, limit)) \
  ROW(get_content_tag_counts, kBlocking, (std::string, scanId), (std::string, driveName)) \
  ROW(get_db_stats, kBlocking) \
  ROW(get_file_tags, kTask, (std::string, filePath)) \
  ROW(import_drive_profile, kBlocking, (std::string, filePath)) \
  ROW(list_profiles, kBlocking) \
  ROW(list_scans, kTask, (std::string, driveName)) \
  ROW(load_profile, kBlocking, (std::string, scanId), (std::string, driveName)) \
  ROW(scan_drive, kBlocking, (std::string, path)) \
  ROW(search_all_profiles, kBlocking, (std::string, query)) \
  ROW(search_by_tag, kTask, (std::string, tag)) \
  ROW(set_file_tags, kTask, (std::string, filePath), (StringList, tags)) \
  ROW(apply_quarantine_rules, kBlocking, (std::string, scanId), (std::string, driveName)) \
  ROW(check_virtualdj, kBlocking, (std::string, drivePath)) \
  ROW(compare_drives, kBlocking, (std::string, masterScanId), (std::string, masterDriveName), (std::string, compareScanId), (std::string, compareDriveName)) \
  ROW(compare_multi_drives, kBlocking, (ListOf<DriveInput>, drives)) \
  ROW(delete_corrupt_file, kBlocking, (std::string, filePath)) \
  ROW(delete_corrupt_files, kBlocking, (StringList, filePaths)) \
  ROW(detect_missing_files, kBlocking, (std::string, scanId), (std::string, driveName)) \
  ROW(export_comparison_report, kBlocking, (ComparisonResult, result)) \
  ROW(find_content_duplicates, kBlocking, (std::string, scanId), (std::string, driveName)) \
  ROW(find_cross_drive_duplicates, kBlocking) \
  ROW(find_duplicates, kBlocking, (std::string, scanId), (std::string, driveName)) \
  ROW(fix_virtualdj_paths, kBlocking, (std::string, drivePath), (ListOf<PathMapping>, pathMappings)) \
  ROW(generate_changelog, kBlocking, (std::string, currentScanId), (std::string, previousScanId), (std::string, driveName)) \
  ROW(get_corrupt_report, kBlocking, (std::string, scanId), (std::string, driveName)) \
  ROW(get_quarantine_rules, kTask) \
  ROW(list_quarantined, kTask) \
  ROW(move_duplicate_files, kBlocking, (StringPairList, moves)) \
  ROW(quarantine_file, kBlocking, (std::string, filePath)) \
  ROW(quarantine_files, kBlocking, (StringList, filePaths)) \
  ROW(restore_quarantined_file, kTask, (std::string, quarantinePath)) \
  ROW(save_quarantine_rules, kTask, (ListOf<QuarantineRule>, rules)) \
  ROW(scan_virtualdj_broken_paths, kBlocking, (std::string, drivePath)) \
  ROW(add_scheduled_scan, kTask, (ScheduledScan, scan)) \
  ROW(add_watch_folder, kTask, (std::string, path), (std::string, label)) \
  ROW(analyze_drive_space, kBlocking, (std::string, scanId), (std::string, driveName)) \
  ROW(build_sync_package, kBlocking, (std::string, sourceScanId), (std::string, sourceDriveName), (std::string, sourceDrivePath), (std::string, targetScanId), (std::string, targetDriveName), (std::string, outputPath)) \
  ROW(check_watch_folder, kTask, (std::string, folderId)) \
  ROW(clone_drive, kBlocking, (std::string, source), (std::string, destination), (bool, skipExisting)) \
  ROW(detect_format_upgrades, kBlocking, (std::string, scanId), (std::string, driveName)) \
  ROW(get_backup_schedules, kTask) \
  ROW(get_drive_health, kBlocking, (std::string, path)) \
  ROW(get_hardware_recommendations, kTask, (std::string, protocol), (std::string, diskType), (std::uint64_t, totalBytes), (double, usedPercentage), (std::string, driveName)) \
  ROW(get_scheduled_scans, kTask) \
  ROW(get_watch_folders, kTask) \
  ROW(list_mounted_drives, kBlocking) \
  ROW(merge_drives, kBlocking, (StringList, sources), (std::string, destination), (bool, skipDuplicates)) \
  ROW(preview_sync_package, kBlocking, (std::string, sourceScanId), (std::string, sourceDriveName), (std::string, targetScanId), (std::string, targetDriveName)) \
  ROW(remove_backup_schedule, kTask, (std::string, id)) \
  ROW(remove_scheduled_scan, kTask, (std::string, id)) \
  ROW(run_drive_speed_test, kBlocking, (std::string, drivePath)) \
  ROW(save_backup_schedule, kTask, (BackupSchedule, schedule)) \
  ROW(sync_check_progress, kBlocking) \
  ROW(sync_clear_state, kBlocking) \
  ROW(sync_dry_run, kBlocking, (std::string, source), (std::string, destination)) \
  ROW(sync_get_resumable, kBlocking) \
  ROW(sync_resume, kBlocking) \
  ROW(sync_start, kBlocking, (std::string, source), (std::string, destination)) \
  ROW(validate_clone, kBlocking, (std::string, sourcePath), (std::string, clonePath)) \
  ROW(analyze_drive_organization, kBlocking, (std::string, scanId), (std::string, driveName)) \
  ROW(apply_folder_template, kBlocking, (std::string, scanId), (std::string, driveName), (std::string, drivePath), (std::string, templateId)) \
  ROW(bulk_move_files, kBlocking, (ListOf<MoveRequest>, moves)) \
  ROW(clean_metadata_files, kBlocking, (std::string, drivePath)) \
  ROW(delete_empty_folders, kBlocking, (StringList, paths)) \
  ROW(execute_reorg_phase, kBlocking, (ReorgPlan, plan), (json::Usize, phaseIndex)) \
  ROW(export_organize_report, kBlocking, (OrganizeAnalysis, analysis)) \
  ROW(find_small_files, kBlocking, (std::string, scanId), (std::string, driveName), (double, maxSizeMb)) \
  ROW(flatten_folder, kBlocking, (std::string, folderPath)) \
  ROW(flatten_folder_preview, kBlocking, (std::string, folderPath)) \
  ROW(generate_reorg_plan, kBlocking, (std::string, scanId), (std::string, driveName), (StringList, excludedFolders)) \
  ROW(get_folder_filenames, kBlocking, (std::string, path)) \
  ROW(get_folder_templates, kTask) \
  ROW(get_type_folder_breakdown, kBlocking, (std::string, scanId), (std::string, driveName), (std::string, mediaType)) \
  ROW(move_scattered_files, kBlocking, (ListOf<FileMove>, moves)) \
  ROW(run_wizard_scan, kBlocking, (std::string, drivePath), (bool, includeSpeedTest)) \
  ROW(simulate_reorg, kTask, (ReorgPlan, plan)) \
  ROW(wizard_delete_folders, kBlocking, (std::string, drivePath), (StringList, paths)) \
  ROW(wizard_list_format_files, kBlocking, (std::string, drivePath), (std::string, extension)) \
  ROW(wizard_merge_similar, kBlocking, (std::string, drivePath), (StringList, folderPaths), (std::string, targetName)) \
  ROW(wizard_move_loose_files, kBlocking, (std::string, drivePath), (ListOf<LooseFile>, files)) \
  ROW(wizard_remove_junk, kBlocking, (std::string, drivePath), (StringList, paths)) \
  ROW(wizard_rename_folder, kBlocking, (std::string, drivePath), (std::string, oldPath), (std::string, newName)) \
  ROW(wizard_undo_last, kBlocking, (std::string, drivePath)) \
  ROW(add_schedule, kBlocking, (DriveSchedule, entry)) \
  ROW(analyze_brand_health, kBlocking, (std::string, scanId), (std::string, driveName)) \
  ROW(check_gig_ready, kBlocking, (std::string, scanId), (std::string, driveName)) \
  ROW(check_missing_songs, kBlocking, (std::string, scanId), (std::string, driveName), (std::string, listType)) \
  ROW(check_request, kBlocking, (std::string, title), (std::string, artist), (std::string, driveName), (std::string, scanId)) \
  ROW(export_shopping_list, kBlocking, (std::string, scanId), (std::string, driveName), (StringList, gigTypes)) \
  ROW(fleet_add_contractor, kBlocking, (std::string, name)) \
  ROW(fleet_checkin_drive, kBlocking, (std::string, assignmentId)) \
  ROW(fleet_checkout_drive, kBlocking, (std::string, contractorId), (std::string, driveName), (std::string, notes)) \
  ROW(fleet_get_drive_history, kBlocking, (std::string, driveName)) \
  ROW(fleet_get_overview, kBlocking) \
  ROW(fleet_remove_contractor, kBlocking, (std::string, contractorId)) \
  ROW(generate_songbook, kBlocking, (std::string, scanId), (std::string, driveName), (std::string, companyName), (std::string, phone), (std::string, website), (std::string, outputPath)) \
  ROW(get_drive_gig_stats, kBlocking, (std::string, driveName)) \
  ROW(get_gig_history, kBlocking) \
  ROW(get_schedules, kBlocking) \
  ROW(get_upcoming_gigs, kBlocking, (std::uint32_t, days)) \
  ROW(log_gig, kBlocking, (GigEntry, entry)) \
  ROW(remove_schedule, kBlocking, (std::string, id))
// clang-format on

namespace detail {
// Removes the leading void from the tuple that VELMARIS_DEFINE_COMMAND_ROW builds. Only std::tuple
// is specialized, so any other argument fails to compile.
template <class Tuple>
struct DropFirst;
// For example, delete_scan gives std::tuple<void, std::string, std::string>, which becomes
// std::tuple<std::string, std::string>. get_app_info gives std::tuple<void>, which becomes
// std::tuple<>.
template <class First, class... Rest>
struct DropFirst<std::tuple<First, Rest...>> {
  using type = std::tuple<Rest...>;
};
}  // namespace detail

// Writing the macro name in front of a parenthesized pair calls it with that pair's two parts. The
// type is passed through unchanged, and the key is turned into a string: (std::string, scanId)
// gives std::string and "scanId".
#define VELMARIS_PARAM_TYPE_(type, key) type
#define VELMARIS_PARAM_KEY_(type, key) #key
// Each element comes out with a comma in front. The head of the list, void or "", stands before
// the first of these commas, so the expansion is valid for any number of parameters, zero
// included.
#define VELMARIS_PARAM_TYPE(param) , VELMARIS_PARAM_TYPE_ param
#define VELMARIS_PARAM_KEY(param) , VELMARIS_PARAM_KEY_ param

// kName is the command identifier as a string, so the IPC name always equals the struct's name.
// Writing Runs::runs turns a misspelled run mode into a compile error. kKeysWithHead has one
// element more than Params because of its "" head, and kKeys views it from index 1 on, with
// exactly one key per parameter in table order. For a command with no parameters, the array is
// {""} and kKeys is an empty span starting one past its only element. These static constexpr
// members are implicitly inline, so the span always points into the same array.
#define VELMARIS_DEFINE_COMMAND_ROW(command_name, runs, ...)                                   \
  struct command_name {                                                                        \
    static constexpr std::string_view kName = #command_name;                                   \
    static constexpr Runs kRuns = Runs::runs;                                                  \
    using Params = typename detail::DropFirst<std::tuple<void __VA_OPT__(                      \
        VELMARIS_FOR_EACH(VELMARIS_PARAM_TYPE, __VA_ARGS__))>>::type;                          \
    static constexpr std::array<std::string_view, std::tuple_size_v<Params> + 1> kKeysWithHead{ \
        "" __VA_OPT__(VELMARIS_FOR_EACH(VELMARIS_PARAM_KEY, __VA_ARGS__))};                    \
    static constexpr std::span<const std::string_view> kKeys{kKeysWithHead.data() + 1,         \
                                                             std::tuple_size_v<Params>};       \
  };

namespace command {
// Expanding the table inside namespace command makes each row ipc::command::<name>. A command
// therefore never clashes with a subsystem function of the same name, such as gigs::check_request.
VELMARIS_COMMAND_CATALOGUE(VELMARIS_DEFINE_COMMAND_ROW)
}  // namespace command

// One row of the catalogue at run time.
struct CatalogueRow {
  std::string_view name;
  Runs runs;
  // Points into the row struct's static kKeysWithHead, so it stays valid for the life of the
  // program. It is empty for commands that take no parameters.
  std::span<const std::string_view> keys;
};

// The variadic part takes in the run mode and the parameters, which are already in the row struct.
// The trailing comma lets the expansions follow one another inside a braced initializer.
#define VELMARIS_CATALOGUE_ENTRY(command_name, ...) \
  CatalogueRow{command::command_name::kName, command::command_name::kRuns, command::command_name::kKeys},

// Class template argument deduction takes the element type and the count from the expanded
// initializer, so adding a ROW line grows the array with no other change. The array keeps the
// table's order.
inline constexpr std::array kCatalogue{VELMARIS_COMMAND_CATALOGUE(VELMARIS_CATALOGUE_ENTRY)};

}  // namespace velmaris::ipc
