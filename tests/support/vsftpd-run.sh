#!/usr/bin/env bash
# Runs vsftpd in the foreground on loopback for tests and benchmarks, with a throwaway
# local user that exists only inside a private mount namespace (copies of the passwd
# files are bind-mounted there, so the machine's /etc is never changed).
# usage: vsftpd-run.sh WORKDIR ROOT PORT USER PASSWORD [LISTEN_ADDRESS]
set -euo pipefail
work=$1 root=$2 port=$3 user=$4 password=$5 address=${6:-127.0.0.1}
mkdir -p "$work/empty" "$root"
cp /etc/passwd "$work/passwd"; cp /etc/shadow "$work/shadow"
hash=$(/usr/bin/python3 -W ignore -c 'import crypt,sys; print(crypt.crypt(sys.argv[1], crypt.mksalt(crypt.METHOD_SHA512)))' "$password")
echo "$user:x:0:0::$root:/bin/sh" >> "$work/passwd"
echo "$user:$hash:19000:0:99999:7:::" >> "$work/shadow"

listen="listen=YES"
[[ "$address" == *:* ]] && listen="listen=NO
listen_ipv6=YES"
if [[ "$address" == *:* ]]; then addr_line="listen_address6=$address"; else addr_line="listen_address=$address"; fi

cat > "$work/vsftpd.conf" <<CONF
$listen
$addr_line
listen_port=$port
background=NO
anonymous_enable=NO
local_enable=YES
write_enable=YES
local_umask=022
chroot_local_user=YES
allow_writeable_chroot=YES
secure_chroot_dir=$work/empty
pam_service_name=vsftpd
seccomp_sandbox=NO
xferlog_enable=NO
dirmessage_enable=NO
use_localtime=NO
CONF

exec unshare --mount --propagation private sh -c '
  mount --bind "$1/passwd" /etc/passwd
  mount --bind "$1/shadow" /etc/shadow
  exec /usr/sbin/vsftpd "$1/vsftpd.conf"' vsftpd-run "$work"
