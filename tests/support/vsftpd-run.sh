#!/usr/bin/env bash
# Runs vsftpd in the foreground on loopback for tests and benchmarks, with a throwaway
# local user that exists only inside a private mount namespace (copies of the passwd
# files are bind-mounted there, so the machine's /etc is never changed).
# usage: vsftpd-run.sh WORKDIR ROOT PORT USER PASSWORD [LISTEN_ADDRESS]
# PORT 0 has the kernel choose a free port (find it in /proc/net/tcp by vsftpd's socket).
# With TLS_CERT and TLS_KEY set in the environment, logins and data require TLS and every
# data connection must resume the control connection's TLS session; TLS_MAX=1.2 keeps the
# server below TLS 1.3, TLS_IMPLICIT=1 speaks TLS from the first byte. MAX_PER_IP=N lets
# at most N connections in from one address; CHMOD_ENABLE=NO refuses SITE CHMOD. The greeting names
# WORKDIR, so that a client can tell this server from another one on the same port.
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

# vsftpd binds its passive ports by number: below the kernel's range of ephemeral ports it
# can never take a port the kernel has just given another socket that is yet to listen.
read -r ephemeral_low _ < /proc/sys/net/ipv4/ip_local_port_range
passive=""
(( ephemeral_low > 4096 )) && passive="pasv_min_port=$((ephemeral_low / 2))
pasv_max_port=$((ephemeral_low - 1))"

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
ftpd_banner=vsftpd in $work
use_localtime=NO
max_per_ip=${MAX_PER_IP:-0}
chmod_enable=${CHMOD_ENABLE:-YES}
$passive
CONF

if [[ -n "${TLS_CERT:-}" ]]; then
  cat >> "$work/vsftpd.conf" <<CONF
ssl_enable=YES
rsa_cert_file=$TLS_CERT
rsa_private_key_file=$TLS_KEY
force_local_logins_ssl=YES
force_local_data_ssl=YES
require_ssl_reuse=YES
ssl_tlsv1=YES
ssl_ciphers=HIGH
ssl_sslv2=NO
ssl_sslv3=NO
implicit_ssl=$([[ "${TLS_IMPLICIT:-}" == 1 ]] && echo YES || echo NO)
CONF
  if [[ "${TLS_MAX:-}" == 1.2 ]]; then
    # vsftpd has no setting for the protocol version; OpenSSL's own configuration does it.
    cat > "$work/openssl.cnf" <<CONF
openssl_conf = openssl_init
[openssl_init]
ssl_conf = ssl_section
[ssl_section]
system_default = system_default_section
[system_default_section]
MinProtocol = TLSv1.2
MaxProtocol = TLSv1.2
CONF
    export OPENSSL_CONF="$work/openssl.cnf"
  fi
fi

exec unshare --mount --propagation private sh -c '
  mount --bind "$1/passwd" /etc/passwd
  mount --bind "$1/shadow" /etc/shadow
  exec /usr/sbin/vsftpd "$1/vsftpd.conf"' vsftpd-run "$work"
