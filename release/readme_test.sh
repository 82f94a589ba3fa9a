#!/bin/sh
# The README in the release archive is the user's: it holds the sections a
# user needs, in Chinese and in English, and nothing about working on zelk.
# Usage: readme_test.sh BUILD-DIR
set -eu
build=$1
work=$build/readme_test
rm -rf "$work"
mkdir -p "$work/unpacked"
archive=$("$build/package-release" "$work")
cd "$work/unpacked"
cmake -E tar xf "$archive" README.md
readme=$work/unpacked/README.md
status=0

# The user's sections, each a heading of its own.
while IFS= read -r heading; do
  if ! grep -qxF "## $heading" "$readme"; then
    echo "missing section: ## $heading"
    status=1
  fi
done <<'SECTIONS'
zelk 是什么
安装
使用
PowerShell 中补全名称
Windows 上的常见问题
移除 zelk
报告问题
What zelk is
Installing
Using it
Completing names in PowerShell
Troubleshooting on Windows
Removing zelk
Reporting a fault
SECTIONS

# The first day: step 4 of the installation registers a first program, whose
# output is shown, and a table leads the troubleshooting with the compile
# failure, message, cause and what to do.
while IFS='|' read -r heading line; do
  if ! awk -v h="### $heading" -v l="$line" '
      $0 == h { inside = 1; next }
      inside && /^##/ { exit }
      inside && index($0, l) == 1 { found = 1; exit }
      END { exit !found }' "$readme"; then
    echo "missing under ### $heading: a line starting $line"
    status=1
  fi
done <<'FIRSTDAY'
第一个程序|    现在可以用 zelk myapp 启动!
A first program|    现在可以用 zelk myapp 启动!
出错时的消息|| 消息 | 原因 | 怎么办 |
Messages and what to do|| message | cause | what to do |
出错时的消息|| `警告: zelk.exe 编译失败
Messages and what to do|| `警告: zelk.exe 编译失败
FIRSTDAY
for step in "4. 注册第一个程序" "4. Register a first program"; do
  if ! grep -qF "$step" "$readme"; then
    echo "missing installation step: $step"
    status=1
  fi
done

# What only someone working on zelk needs: building, testing, measuring.
while IFS= read -r word; do
  if grep -niF -- "$word" "$readme"; then
    echo "a developer's word in the user's README: $word"
    status=1
  fi
done <<'DEVELOPER'
Debian
Wine
cmake
cpack
ctest
sandbox
scripts/
bench/
benchmark
CONTRIBUTING
Performance
cross-build
build/
DEVELOPER
exit $status
