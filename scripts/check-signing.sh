#!/usr/bin/env bash
# Signs a Windows build's packages as a release is signed, with a
# throw-away certificate authority made here (openssl) and osslsigncode's
# own timestamp authority (no network), and checks them:
#   - cpack with the signing options, into BUILD/package/signed/: the signed
#     zip and MSI stay there, beside the unsigned ones in BUILD/package/;
#   - the programs and DLLs in the signed zip and in the signed MSI are
#     exactly those the build names (BUILD/signing.txt, written by
#     cmake/ZorvPackage.cmake), and each, and the MSI itself, verifies
#     against that authority and the leaf's hash, with SHA-256 and a
#     timestamp; without its signature each is byte for byte the unsigned
#     package's (signed after stripping);
#   - a flipped byte in a signed program, and an edit of a signed MSI's
#     tables, fail verification;
#   - a timestamp server that does not answer is tried as often as the
#     build's retry policy says (BUILD/signing.txt, from
#     cmake/ZorvSign.cmake), with growing pauses, then the signing fails;
#   - the unsigned cpack said once that it was unsigned (its output in
#     CPACK_LOG), and its programs carry no signature;
#   - the password is in no output.
#
#   scripts/check-signing.sh BUILD CPACK_LOG
#
# The steps below run in order in WORK (BUILD/signing); each names what it
# reads. make_authority writes the authority's files there (ca.pem,
# signer.p12, password.txt, tsa-chain.pem, tsa.key); sign_packages the
# signed packages into BUILD/package/signed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/cpack-var.sh"

build="$(realpath "$1")"
cpack_log="$(realpath "$2")"
preset="$(basename "$build")"
work="$build/signing"
facts_file="$build/signing.txt"
signed="$build/package/signed"
# The first pause of the retry test, instead of the policy's own (seconds):
# the same growth, a shorter wait.
test_first_pause_ms=100

fail() { echo "check-signing: $*" >&2; exit 1; }

name="$(cpack_var "$build" CPACK_PACKAGE_FILE_NAME)"
version="$(cpack_var "$build" CPACK_PACKAGE_VERSION)"
arch="$(cpack_var "$build" CPACK_ZORV_MSI_ARCH)"
msi_name="korekta-bloku-$version-$arch.msi"
[[ -f "$build/package/$name.zip" && -f "$build/package/$msi_name" ]] || fail "no unsigned packages in $build/package"
[[ -f "$facts_file" ]] || fail "$facts_file is missing (configure $build again)"

# A value of signing.txt: "KEY VALUE".
signing_fact() {
  local value
  value="$(awk -v k="$1" '$1 == k { print $2 }' "$facts_file")"
  [[ "$value" =~ ^[0-9]+$ ]] || fail "$facts_file gives $1 no number: '$value'"
  printf '%s\n' "$value"
}
# The images the build names, "zip|msi PATH", sorted.
expected_images() { awk '$1 == "signed" { print $2, $3 }' "$facts_file" | sort; }

# --- A throw-away authority, a code-signing certificate, a timestamp one ---
key() { openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out "$1" 2>/dev/null; }
# NAME SUBJECT USAGE: a certificate of the authority.
leaf() {
  key "$1.key"
  openssl req -new -key "$1.key" -subj "/CN=$2" -out "$1.csr"
  printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=critical,%s\n' "$3" >"$1.ext"
  openssl x509 -req -in "$1.csr" -CA ca.pem -CAkey ca.key -CAcreateserial -days 1 -extfile "$1.ext" \
    -out "$1.pem" 2>/dev/null
}
make_authority() {
  key ca.key
  openssl req -x509 -new -key ca.key -days 2 -subj "/CN=Korekta Bloku test CA" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" -out ca.pem
  leaf signer "Zorv (test)" codeSigning
  leaf tsa "Korekta Bloku test TSA" timeStamping
  cat tsa.pem ca.pem >tsa-chain.pem
  openssl rand -hex 16 >password.txt
  chmod 600 password.txt signer.key
  openssl pkcs12 -export -inkey signer.key -in signer.pem -certfile ca.pem -passout file:password.txt -out signer.p12
}
# The signing certificate's hash, as osslsigncode's -require-leaf-hash takes it.
leaf_hash() { printf 'sha256:%s\n' "$(openssl x509 -in signer.pem -outform DER | sha256sum | cut -d' ' -f1)"; }
password() { head -n 1 password.txt; }

# --- Signed packages, as a release makes them ---------------------------------
sign_packages() {
  rm -rf "$signed"
  (cd "$root" && cpack --preset "$preset" -D CPACK_PACKAGE_DIRECTORY="$signed" \
    -D CPACK_ZORV_SIGN_PKCS12="$work/signer.p12" -D CPACK_ZORV_SIGN_PASSWORD_FILE="$work/password.txt" \
    -D CPACK_ZORV_SIGN_TSA_CERTS="$work/tsa-chain.pem" -D CPACK_ZORV_SIGN_TSA_KEY="$work/tsa.key" \
    ) >cpack.out 2>&1 || fail "the signed cpack failed: $(cat cpack.out)"
  ! grep -qF "$(password)" cpack.out || fail "the password is in cpack's output"
  ! grep -q "NOT signed" cpack.out || fail "the signed cpack says it is unsigned"
  [[ -f "$signed/$name.zip" && -f "$signed/$msi_name" ]] || fail "no signed packages in $signed"
}

verify() {
  osslsigncode verify -CAfile ca.pem -TSA-CAfile ca.pem -require-leaf-hash "$(leaf_hash)" -in "$1" >verify.out 2>&1
}
expect_signed() {
  verify "$1" || fail "$1 does not verify: $(cat verify.out)"
  grep -q "^Message digest algorithm *: SHA256" verify.out || fail "$1 is not signed with SHA-256: $(cat verify.out)"
  grep -q "Timestamp verified using" verify.out || fail "$1 carries no verified timestamp: $(cat verify.out)"
}
# Two PE files the same but for the time the linker and strip stamp into
# the header and the checksum, which each strip and each signature sets.
same_but_stamp() {
  python3 - "$1" "$2" <<'PY'
import struct, sys
a, b = (bytearray(open(p, "rb").read()) for p in sys.argv[1:3])
for d in (a, b):
    pe = struct.unpack_from("<I", d, 0x3C)[0]
    d[pe + 8:pe + 12] = bytes(4)           # TimeDateStamp
    d[pe + 24 + 64:pe + 24 + 68] = bytes(4)  # CheckSum
sys.exit(0 if a == b else 1)
PY
}

# Both packages unpacked, signed and unsigned: signed-zip, unsigned-zip,
# signed-msi, unsigned-msi.
unpack_packages() {
  mkdir signed-zip unsigned-zip signed-msi unsigned-msi
  unzip -q "$signed/$name.zip" -d signed-zip
  unzip -q "$build/package/$name.zip" -d unsigned-zip
  msiextract -C signed-msi "$signed/$msi_name" >/dev/null
  msiextract -C unsigned-msi "$build/package/$msi_name" >/dev/null
}

# Every program and DLL in the signed packages: the build's list exactly,
# each signed, and the unsigned one once its signature is removed.
check_signed_images() {
  local dir image relative found count=0
  found="$(for dir in zip msi; do
             find "signed-$dir" -type f \( -iname '*.exe' -o -iname '*.dll' \) -printf "$dir %P\n" |
               sed 's|^\([a-z]*\) [^/]*/|\1 |'
           done | sort)"
  [[ "$found" == "$(expected_images)" ]] ||
    fail "the signed packages hold these programs and DLLs:"$'\n'"$found"$'\n'"not those $facts_file names:"$'\n'"$(expected_images)"
  for dir in zip msi; do
    while IFS= read -r -d '' image; do
      relative="${image#"signed-$dir/"}"
      expect_signed "$image"
      rm -f unsigned.tmp
      osslsigncode remove-signature -in "$image" -out unsigned.tmp >/dev/null 2>&1 ||
        fail "the signature of $relative cannot be removed"
      same_but_stamp unsigned.tmp "unsigned-$dir/$relative" ||
        fail "$relative without its signature is not the unsigned, stripped one"
      count=$((count + 1))
    done < <(find "signed-$dir" -type f \( -iname '*.exe' -o -iname '*.dll' \) -print0)
  done
  expect_signed "$signed/$msi_name"
  echo "check-signing: $count programs and DLLs and $msi_name verify against the test authority ($(leaf_hash))"
}

# --- Tampering fails -----------------------------------------------------------
# FILE: one byte in its middle changed.
flip_byte() {
  local at byte
  at=$(($(stat -c %s "$1") / 2))
  byte="$(od -An -tu1 -j "$at" -N1 "$1" | tr -d ' ')"
  # shellcheck disable=SC2059  # the format is the byte's octal escape
  printf "$(printf '\\%03o' $(((byte + 1) % 256)))" | dd of="$1" bs=1 seek="$at" conv=notrunc status=none
}
check_tampering() {
  cp signed-zip/*/korekta.exe tampered.exe
  flip_byte tampered.exe
  ! verify tampered.exe || fail "korekta.exe with a flipped byte still verifies"
  cp "$signed/$msi_name" tampered.msi
  msibuild tampered.msi -q "UPDATE \`Property\` SET \`Value\` = 'Someone else' WHERE \`Property\` = 'Manufacturer'" ||
    fail "cannot edit the signed MSI's tables"
  ! verify tampered.msi || fail "the MSI still verifies after an edit of its tables"
}

# --- A timestamp server that does not answer --------------------------------------
# MILLISECONDS as the signing prints a pause: S.mmm.
pause_text() { printf '%d.%03d' $(($1 / 1000)) $(($1 % 1000)); }
check_timestamp_retries() {
  local tries factor first silent_port pause try
  tries="$(signing_fact timestamp_tries)"
  factor="$(signing_fact timestamp_pause_factor)"
  first="$(signing_fact timestamp_first_pause_ms)"
  # A port of this machine's loopback that the system just gave out and
  # nobody listens on: every request is refused at once.
  silent_port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("localhost", 0)); print(s.getsockname()[1])')"
  cp unsigned-zip/*/korekta.exe timestamped.exe
  if cmake -DFILE="$work/timestamped.exe" -DZORV_SIGN_PKCS12="$work/signer.p12" \
    -DZORV_SIGN_PASSWORD_FILE="$work/password.txt" -DZORV_SIGN_TIMESTAMP_URL="http://localhost:$silent_port/" \
    -DZORV_SIGN_TIMESTAMP_PAUSE_MS="$test_first_pause_ms" -P "$root/cmake/ZorvSign.cmake" >timestamp.out 2>&1; then
    fail "signing with a timestamp server that does not answer succeeded"
  fi
  # Each try but the last says so, with its pause, each the one before
  # times the factor; then the signing gives up.
  [[ "$(grep -c "failed (try [0-9]* of $tries), again in" timestamp.out)" == $((tries - 1)) ]] ||
    fail "not $tries tries: $(cat timestamp.out)"
  pause="$test_first_pause_ms"
  for ((try = 1; try < tries; try++)); do
    grep -q "failed (try $try of $tries), again in $(pause_text "$pause") s" timestamp.out ||
      fail "try $try of $tries did not pause $(pause_text "$pause") s: $(cat timestamp.out)"
    pause=$((pause * factor))
  done
  tr -s " \n" "  " <timestamp.out | grep -q "could not be signed ($tries tries)" ||
    fail "the signing did not give up after $tries tries: $(cat timestamp.out)"
  ! grep -qF "$(password)" timestamp.out || fail "the password is in the signing's output"
  echo "check-signing: a silent timestamp server was tried $tries times, the pauses growing by $factor" \
    "(from $(pause_text "$first") s in a build)"
}

# --- The unsigned build said so, once ----------------------------------------------
check_unsigned_build() {
  local image
  [[ "$(grep -c "the packages are NOT signed" "$cpack_log")" == 1 ]] ||
    fail "the unsigned cpack did not say once that it is unsigned: $(cat "$cpack_log")"
  for image in unsigned-zip/*/korekta.exe "$build/package/$msi_name"; do
    ! osslsigncode verify -in "$image" >/dev/null 2>&1 || fail "$image of the unsigned build carries a signature"
  done
}

rm -rf "$work"
mkdir -p "$work"
cd "$work"
make_authority
sign_packages
unpack_packages
check_signed_images
check_tampering
check_timestamp_retries
check_unsigned_build
echo "check-signing: tampering fails verification; unsigned packages say so"
