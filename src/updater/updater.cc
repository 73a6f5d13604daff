/*
 * Runs the update steps on an HttpsClient and a FileSystem held by reference. check builds the
 * manifest address from the settings and reads the manifest against the running version. download
 * checks the key, the signature and the address before any byte is fetched. It then streams the
 * body into an AtomicFileWriter while feeding the same bytes to the signature verifier. install
 * commits the writer kept in a VerifiedPackage.
 */
#include "updater/updater.h"

#include "updater/minisign.h"
#include "updater/semver.h"

namespace velmaris::updater {

Result<std::optional<Release>> Updater::check() {
  const std::optional<SemVer> current = parse_semver(settings_.current_version);
  // An unparsable running version fails with the same kNoValidRelease text as a failed fetch.
  if (!current) return Err("{}", kNoValidRelease);
  const std::string url = endpoint_url(settings_.endpoint, settings_.target, settings_.arch);
  auto manifest = fetch_text(client_, url, settings_.max_manifest_bytes, settings_.manifest_deadline);
  if (!manifest) return Err("{}", kNoValidRelease);
  // The platform key joins target and arch with a dash: "linux" and "x86_64" give "linux-x86_64".
  return read_release_manifest(*manifest, *current, settings_.target + "-" + settings_.arch);
}

Result<VerifiedPackage> Updater::download(const Release& release, const DownloadEvents& events) {
  // Everything that can be checked without the package is checked first.
  auto key = decode_public_key(settings_.public_key);
  if (!key) return std::unexpected(key.error());
  auto signature = decode_signature(release.signature);
  if (!signature) return std::unexpected(signature.error());
  auto verifier = SignatureVerifier::create(*key, *signature);
  if (!verifier) return std::unexpected(verifier.error());
  if (!release.url.starts_with("https://")) return Err("Download request failed: not an https address");

  // The installed executable must be stat-able before anything is fetched, because its mode is
  // copied onto the new file at the end.
  auto existing = file_system_.stat(settings_.executable);
  if (!existing) return fs::to_error(existing);
  auto writer = AtomicFileWriter::create(file_system_, settings_.executable);
  if (!writer) return std::unexpected(writer.error());

  std::optional<std::string> write_error;
  Status fetched = client_.get(release.url, settings_.max_package_bytes, settings_.package_deadline,
                               BodySink{.started =
                                            [&](std::optional<std::uint64_t> length) {
                                              if (events.started) events.started(length);
                                            },
                                        .chunk =
                                            [&](std::string_view piece) {
                                              // Each chunk is written before the verifier sees it;
                                              // a failed write keeps its OS text in write_error,
                                              // and the callback answers false.
                                              if (Status written = writer->append(piece); !written) {
                                                write_error = written.error();
                                                return false;
                                              }
                                              verifier->update(piece);
                                              if (events.progress) events.progress(piece.size());
                                              return true;
                                            }});
  // Tested before the request status, so the caller gets the write's own OS text rather than the
  // request's failure text.
  if (write_error) return Err("{}", *write_error);
  if (!fetched) return Err("Download request failed: {}", fetched.error());
  if (events.finished) events.finished();
  if (Status verified = verifier->finish(); !verified) return std::unexpected(verified.error());
  // Runs only after verification, and copies just the permission bits of the old file; setuid,
  // setgid and sticky bits are not carried over.
  if (Status mode = writer->set_permissions(existing->permissions & 0777); !mode) return std::unexpected(mode.error());
  return VerifiedPackage(std::move(*writer));
}

Status Updater::install(VerifiedPackage package) { return package.writer().commit(); }

}  // namespace velmaris::updater
