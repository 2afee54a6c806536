// The one toast area's functions, so views never reach for the library directly.
export { toast } from 'svelte-sonner';
