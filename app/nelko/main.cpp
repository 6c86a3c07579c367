// nelko: the NELKO engine's command loop on standard input and output.
int main()
{
  return 0;
}
