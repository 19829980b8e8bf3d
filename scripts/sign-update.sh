#!/usr/bin/env bash
# Signs an update installer for the version check of prehledy: writes FILE.sig, the Ed25519
# signature of FILE's bytes in base64 on one line, and prints the public key that belongs to
# KEY in the form prehledy.INI wants it ([Update] PublicKey: the raw 32-byte key in base64).
#
#   scripts/sign-update.sh KEY FILE
#
# KEY is an Ed25519 private key in PEM form, made once with
#   openssl genpkey -algorithm ed25519 -out update-key.pem
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 KEY FILE" >&2
  exit 2
fi
key=$1
file=$2
[ -r "$key" ] || { echo "sign-update: cannot read the key $key" >&2; exit 1; }
[ -r "$file" ] || { echo "sign-update: cannot read $file" >&2; exit 1; }

signature=$(openssl pkeyutl -sign -inkey "$key" -rawin -in "$file" | base64 -w0)
tmp=$(mktemp "$file.sig.XXXXXX")
printf '%s\n' "$signature" >"$tmp"
chmod 644 "$tmp" # the signature is public: the FTP server's account must be able to serve it
mv -f "$tmp" "$file.sig"

# The DER form of an Ed25519 public key ends with the 32 raw key bytes.
public=$(openssl pkey -in "$key" -pubout -outform DER | tail -c 32 | base64 -w0)
echo "$file.sig written"
echo "PublicKey=$public"
