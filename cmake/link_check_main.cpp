// The program of the link checks (dh_link_check in DuckHouse.cmake): it uses nothing, the
// library linked whole into it must resolve every symbol through the libraries it lists.
int main() {
  return 0;
}
